// The workbench on a real X display (run under xvfb-run), with the user's
// platform: Qt's own modal loops and dialogs, nothing scripted. It starts with
// a model named on the command line, shows it in a text window, and asks
// "Save file?" before unsaved work is lost when the main window is closed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "window_kinds.h"
#include "modal_watchdog.h"
#include "editor/gui/TEditForm.h"
#include "shell/tsimform.h"

namespace quelta::shell {
namespace {

using quelta::testing::waitFor;

// Answers the next modal dialog of this class by clicking the button with
// this text, as a user would, and remembers the question it asked.
void answerNextDialog(const char* className, const QString& button, QString* question) {
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->inherits(className)) return;
        if (auto* edit = modal->findChild<QLineEdit*>("Question")) *question = edit->text();
        for (auto* b : modal->findChildren<QAbstractButton*>()) {
            if (b->text() == button) {
                timer->stop();
                timer->deleteLater();
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
    });
    timer->start();
}

TEST(XvfbSession, OpensTheModelAndAsksBeforeUnsavedWorkIsLost) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display (xvfb-run)";
    quelta::testing::ModalWatchdog watchdog;
    tsimform::Options o;
    o.arguments = {QStringLiteral("quelta"), QStringLiteral(QUELTA_EXAMPLES_DIR "/population.ptm")};
    o.aboutAutoCloseMs = 300;
    tsimform w(o, test::workbenchKinds());
    w.showMaximized();

    // The About window first, then the command-line file in a text window.
    ASSERT_TRUE(waitFor([&] { return w.childWindows().size() == 1; }));
    auto* text = qobject_cast<editor::TEditForm*>(w.childWindows().front());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->RichEdit1->toPlainText().contains("STARTTIME"));
    EXPECT_TRUE(w.isVisible());

    // It stays up: a second later it is still there, unchanged.
    QTest::qWait(1000);
    EXPECT_TRUE(w.isVisible());

    text->RichEdit1->setFocus();
    QTest::keyClicks(text->RichEdit1, "x");
    ASSERT_TRUE(text->RichEdit1->document()->isModified());

    QString asked;
    answerNextDialog("quelta::shell::TCoKhongThoibo", QStringLiteral("Cancel"), &asked);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(asked, "Save file?");
    EXPECT_TRUE(w.isVisible());

    asked.clear();
    answerNextDialog("quelta::shell::TCoKhongThoibo", QStringLiteral("No"), &asked);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(asked, "Save file?");
}

}  // namespace
}  // namespace quelta::shell
