// The platform layer: the scripted platform answers in order and never hangs
// on an unscripted interaction; the child window registry and close protocol.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "fake_main_window.h"
#include "platform/child_window.h"
#include "platform/qt_platform.h"
#include "scripted_platform.h"

namespace quelta::platform {
namespace {

class Probe : public QDialog {
public:
    // A dialog with a single button that closes it with result 7, so the test can tell a scripted
    // click from an ordinary accept or reject.
    Probe() {
        setObjectName("Probe");
        auto* ok = new QPushButton("Go", this);
        (new QVBoxLayout(this))->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] { done(7); });
    }
    // Incremented by `showEvent` so the test can check that the dialog was actually shown before
    // its handler ran.
    int shown = 0;

protected:
    void showEvent(QShowEvent* e) override {
        ++shown;
        QDialog::showEvent(e);
    }
};

// Answers are consumed front to back from each queue, and each request is recorded as well.
TEST(ScriptedPlatform, AnswersInOrderAndRecords) {
    ScriptedPlatform p;
    p.questionAnswers = {QMessageBox::Yes, QMessageBox::No};
    p.saveAnswers = {FileChoice{"/a", 2}, std::nullopt};
    p.message("one");
    EXPECT_EQ(p.question("first?", QMessageBox::Yes | QMessageBox::No, QMessageBox::Question), QMessageBox::Yes);
    EXPECT_EQ(p.question("second?", QMessageBox::Yes | QMessageBox::No, QMessageBox::Question), QMessageBox::No);
    EXPECT_EQ(p.saveFileName({"Save file", "x", "", {}, 1})->filterIndex, 2);
    // The second scripted save answer is `nullopt`, so the call yields an empty choice, just as a
    // cancelled dialog would.
    EXPECT_FALSE(p.saveFileName({"Save file", "x", "", {}, 1}));
    EXPECT_EQ(p.messages, std::vector<QString>{"one"});
    EXPECT_EQ(p.questions, (std::vector<QString>{"first?", "second?"}));
    EXPECT_EQ(p.saveRequests.size(), 2u);
    // Both queues are now empty, so `allAnswersUsed` reports that no scripted answer was left
    // over.
    EXPECT_TRUE(p.allAnswersUsed());
}

// The dialog is shown (its activation code runs), handled, and hidden again.
TEST(ScriptedPlatform, RunsDialogHandlersOnAShownDialog) {
    ScriptedPlatform p;
    Probe d;
    p.dialogAnswers.push_back(ScriptedPlatform::click("Go"));
    EXPECT_EQ(p.exec(d), 7);
    EXPECT_EQ(d.shown, 1);
    // After the handler runs, the dialog has been hidden again, and its object name has been
    // recorded.
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(p.dialogsShown, std::vector<QString>{"Probe"});
}

TEST(ScriptedPlatform, UnscriptedInteractionsFailInsteadOfHanging) {
    ScriptedPlatform p;
    std::vector<QString> failures;
    // With a handler installed, each unscripted call reports to it and returns a refusal instead
    // of blocking. Here the six calls give six reports.
    p.unscripted = [&](const QString& what) { failures.push_back(what); };
    Probe d;
    // An unscripted question yields Cancel, even though Cancel was not among the offered buttons.
    EXPECT_EQ(p.question("Save file?", QMessageBox::Yes, QMessageBox::Question), QMessageBox::Cancel);
    EXPECT_EQ(p.exec(d), QDialog::Rejected);
    EXPECT_FALSE(p.openFileName({"Open file", "", "", {}, 1}));
    EXPECT_FALSE(p.font(QFont()));
    EXPECT_FALSE(p.color(Qt::red));
    QPrinter printer;
    EXPECT_FALSE(p.printDialog(printer));
    ASSERT_EQ(failures.size(), 6u);
    EXPECT_EQ(failures[0], "unscripted interaction: question \"Save file?\"");
    EXPECT_TRUE(failures[1].contains("Probe"));
}

// Without an `unscripted` handler, the first unscripted question ends the process with this
// message.
TEST(ScriptedPlatformDeathTest, WithoutAHandlerTheProgramStops) {
    EXPECT_DEATH(
        {
            ScriptedPlatform p;
            p.question("Replace?", QMessageBox::Yes, QMessageBox::Question);
        },
        "unscripted interaction: question");
}

// Filter indices count from 1, and a filter text that is not in the list falls back to the first
// entry.
TEST(QtPlatform, FilterIndexCountsFromOne) {
    const QStringList filters{"A (*.a)", "B (*.b)"};
    EXPECT_EQ(filterIndexOf(filters, "B (*.b)"), 2);
    EXPECT_EQ(filterIndexOf(filters, "C (*.c)"), 1);
}

// A minimal child window: it reports its configured kind, remembers the last path opened, and
// counts how often `FormClose` ran.
class Stub : public ChildWindow {
public:
    Stub(MainWindowServices& m, QString k) : ChildWindow(m), k_(std::move(k)) {}
    QString kind() const override { return k_; }
    void openFile(const QString& p) override { opened = p; }
    void FormClose() override { ++closes; }
    QString opened;
    int closes = 0;

private:
    QString k_;
};

TEST(ChildWindowRegistry, FindsKindsByWordAndExtension) {
    auto make = [](QString kind) {
        return [kind](MainWindowServices& m) -> ChildWindow* { return new Stub(m, kind); };
    };
    ChildWindowRegistry r{{"probe-scheme", make("probe-scheme"), {".vecx"}, {".vecx"}},
                          {"probe-graph", make("probe-graph"), {".stmx", ".bmpx"}, {".stmx"}}};
    // `.bmpx` is among the graph kind's open extensions but not its command-line extensions, so
    // the two lookups differ.
    EXPECT_EQ(r.forOpenExtension(".bmpx")->kind, "probe-graph");
    EXPECT_EQ(r.forCommandLineExtension(".bmpx"), nullptr);
    EXPECT_EQ(r.byKind("probe-scheme")->openExtensions, QStringList{".vecx"});
    // Adding a kind that is already registered replaces its entry, so `.vecx` is no longer found
    // and `.vecy` is.
    r.add({"probe-scheme", make("probe-scheme"), {".vecy"}, {}});  // replaces the kind
    EXPECT_EQ(r.forOpenExtension(".vecx"), nullptr);
    EXPECT_EQ(r.forOpenExtension(".vecy")->kind, "probe-scheme");
    // Neither probe kind answers the run-results lookup, so it returns null.
    EXPECT_EQ(r.takingRunResults(), nullptr);

    test::FakeMainWindow main;
    main.kinds = r;
    // The fake main window creates children through the factories of the registry assigned to it.
    // An unknown kind yields null.
    ChildWindow* w = main.createChild("probe-graph");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind(), "probe-graph");
    EXPECT_EQ(main.createChild("no-such-kind"), nullptr);
}

// The shared file-type list: every kind's entries and the main window's own,
// in the order of their types; an index names the entry of its type.
TEST(ChildWindowRegistry, MergesTheFileTypesOfTheKinds) {
    // Kind `a` brings two file types and `b` brings one. The text model entry carries a second
    // text that is used when saving.
    ChildWindowKind a;
    a.kind = "a";
    a.filters = {{kTypeScheme, "Scheme (*.vec)"}, {kTypeTextModel, "Text (*.ptm)", "Text, saved (*.ptm)"}};
    ChildWindowKind b;
    b.kind = "b";
    b.filters = {{kTypeGraph, "Graph (*.stm)"}};
    const ChildWindowRegistry r{a, b};
    const std::vector<FileFilter> own{{kTypeAllFiles, "All (*.*)"}};
    // The merged list is ordered by type rather than by kind, which puts Graph from `b` between
    // the two entries of `a`. The main window's own All entry comes last.
    EXPECT_EQ(r.filters(own, false), (QStringList{"Scheme (*.vec)", "Graph (*.stm)", "Text (*.ptm)", "All (*.*)"}));
    EXPECT_EQ(r.filters(own, true),
              (QStringList{"Scheme (*.vec)", "Graph (*.stm)", "Text, saved (*.ptm)", "All (*.*)"}));
    // The index is 1-based within the merged list: text is the third entry and All is the fourth.
    EXPECT_EQ(r.filterIndex(own, kTypeTextModel), 3);
    EXPECT_EQ(r.filterIndex(own, kTypeAllFiles), 4);
    EXPECT_EQ(r.filterIndex(own, kTypeExcel), 4);  // a type no kind has: the last entry
}

// A window closes only when its close query agrees; then it cleans up once.
TEST(ChildWindow, ClosesOnlyWhenTheCloseQueryAgrees) {
    test::FakeMainWindow main;
    Stub w(main, "probe");
    // While `BFBusy` is set, the close query refuses, so `close` returns false and `FormClose`
    // does not run.
    main.storeData.BFBusy = true;
    EXPECT_FALSE(w.close());
    EXPECT_EQ(w.closes, 0);
    EXPECT_FALSE(w.isClosing());
    main.storeData.BFBusy = false;
    // Once the flag is cleared, the close goes through, `FormClose` runs exactly once, and the
    // window reports that it is closing.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(w.closes, 1);
    EXPECT_TRUE(w.isClosing());
}

}  // namespace
}  // namespace quelta::platform
