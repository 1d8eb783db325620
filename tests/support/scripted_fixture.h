#pragma once
// A test with the scripted platform installed: every message, question and
// dialog goes through `ui`; an unscripted one fails the test instead of hanging,
// and so does an answer the test scripted but nothing asked for.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "scripted_platform.h"

namespace quelta::test {

class ScriptedTest : public ::testing::Test {
protected:
    ScriptedTest() {
        ui.unscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
        platform::install(&ui);
    }
    ~ScriptedTest() override { platform::install(nullptr); }

    void TearDown() override {
        if (!answersMayBeLeft) {
            EXPECT_TRUE(ui.allAnswersUsed()) << "scripted answers left unused: " << ui.unused();
        }
    }

    // Set by a test that scripts answers it may not need (a dialog that comes
    // only on some platforms, say).
    bool answersMayBeLeft = false;

    // A file name in the test's own folder.
    QString path(const QString& name) const { return dir.filePath(name); }

    platform::ScriptedPlatform ui;
    QTemporaryDir dir;
};

// Text of a std::vector<QString> for failure output.
inline std::string joined(const std::vector<QString>& v) {
    std::string s;
    for (const auto& q : v) s += "[" + q.toStdString() + "]";
    return s;
}

}  // namespace quelta::test
