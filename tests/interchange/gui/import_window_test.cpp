// Files of other tools through File > Open: the model as an unsaved text
// model, its report beside it, and runs in double precision.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "scheme/gui/TSchemaWindow.h"
#include "shell_fixture.h"

using namespace quelta;
using test::ShellTest;

namespace {

// Gives the plain text of a text window and an empty string for any other window, so a scheme
// window never matches a text search.
QString textOf(platform::ChildWindow* w) {
    auto* e = qobject_cast<editor::TEditForm*>(w);
    return e ? e->RichEdit1->toPlainText() : QString();
}

}  // namespace

TEST_F(ShellTest, ImportedModelOpensAsTextWithItsReport) {
    const QString model = QStringLiteral(TEST_MODELS_DIR "/samples/teacup/teacup.xmile");
    // Set to four decimals first so that the final check shows opening the import switched the
    // store to double precision.
    w->store_.arithmetic = engine::Arithmetic::FourDecimal;
    ui.openAnswers.push_back(platform::FileChoice{model, 12});
    w->openbuttonclick();
    const QList<platform::ChildWindow*> windows = w->childWindows();
    // One window for the translated model and one for its report.
    ASSERT_EQ(windows.size(), 2);
    EXPECT_TRUE(ui.messages.empty());
    QString report, text;
    for (auto* c : windows) {
        const QString t = textOf(c);
        // The report is the window whose text starts with its Source line; the other one holds the
        // model.
        if (t.startsWith(QStringLiteral("Source: teacup.xmile"))) report = t;
        else text = t;
    }
    EXPECT_TRUE(report.contains(QStringLiteral("Teacup Temperature: state element teacup_temperature")));
    EXPECT_TRUE(text.contains(QStringLiteral("[**]d_teacup_temperature=-heat_loss_to_room")));
    auto* active = qobject_cast<editor::TEditForm*>(w->activechild());
    ASSERT_NE(active, nullptr);
    // The model gets a .ptm name but is neither saved nor left unmodified, so it still counts as a
    // changed document.
    EXPECT_TRUE(active->PathName.endsWith(QStringLiteral("teacup.ptm")));
    EXPECT_FALSE(active->saved);
    EXPECT_TRUE(active->RichEdit1->document()->isModified());
    EXPECT_EQ(w->store_.arithmetic, engine::Arithmetic::Double);
}

// Once translated, the model's window is a text window: File > Open of a text
// model while it is active reads the file into it, as into any text window.
TEST_F(ShellTest, ImportedModelWindowOpensATextModelAsATextWindowDoes) {
    ui.openAnswers.push_back(platform::FileChoice{QStringLiteral(TEST_MODELS_DIR "/samples/teacup/teacup.xmile"), 12});
    w->openbuttonclick();
    auto* imported = qobject_cast<editor::TEditForm*>(w->activechild());
    ASSERT_NE(imported, nullptr);
    const QString model = writeModel(QStringLiteral("small.ptm"), test::smallModel());
    ui.openAnswers.push_back(platform::FileChoice{model, 8});
    // The imported text is unsaved, so reading another file into its window first asks whether to
    // save it; this answers No.
    ui.dialogAnswers.push_back(platform::ScriptedPlatform::click(QStringLiteral("No")));  // "Save File?"
    w->openbuttonclick();
    // The text model was read into the imported window rather than into a new one.
    EXPECT_EQ(w->childWindows().size(), 2);  // no second report
    EXPECT_EQ(w->activechild(), imported);
    EXPECT_EQ(imported->PathName, model);
    EXPECT_TRUE(textOf(imported).startsWith(QStringLiteral("[*]STARTTIME=0")));
    EXPECT_TRUE(ui.messages.empty()) << test::joined(ui.messages);
}

TEST_F(ShellTest, RefusedModelShowsItsReportAndTheRefusal) {
    const QString model = path("arrays.mdl");
    QFile f(model);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A subscripted variable, which the import refuses, so one message names the file and the
    // report says nothing was written.
    f.write("{UTF-8}\nx[a] = 1 ~ ~ |\n");
    f.close();
    ui.openAnswers.push_back(platform::FileChoice{model, 12});
    w->openbuttonclick();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages.front().contains(QStringLiteral("arrays")));
    bool reportShown = false;
    for (auto* c : w->childWindows()) reportShown = reportShown || textOf(c).contains(QStringLiteral("Nothing was written"));
    EXPECT_TRUE(reportShown);
}

TEST_F(ShellTest, OpenAsSchemeLaysTheModelOutFromItsView) {
    const QString model = QStringLiteral(TEST_MODELS_DIR "/samples/teacup/teacup.mdl");
    // The scheme route is reached through its menu action, found by object name.
    QAction* item = w->findChild<QAction*>(QStringLiteral("OpenAsScheme1"));
    ASSERT_NE(item, nullptr);
    ui.openAnswers.push_back(platform::FileChoice{model, 12});
    item->trigger();
    EXPECT_TRUE(ui.messages.empty());
    scheme::TSchemaWindow* window = nullptr;
    bool reportShown = false;
    for (auto* c : w->childWindows()) {
        if (auto* s = qobject_cast<scheme::TSchemaWindow*>(c)) window = s;
        reportShown = reportShown || textOf(c).startsWith(QStringLiteral("Source: teacup.mdl"));
    }
    EXPECT_TRUE(reportShown);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("teacup.vec")));
    int states = 0;
    // Exactly one state element is expected, captioned as the source writes it but keyed by the
    // model's variable name.
    for (const auto& e : window->scheme.Elements) {
        if (e.kind() != scheme::ElementKind::State) continue;
        ++states;
        EXPECT_EQ(e.Name, "Teacup Temperature");  // the caption the source writes, the variable the model's
        EXPECT_EQ(e.VarName, "teacup_temperature");
    }
    EXPECT_EQ(states, 1);
    EXPECT_FALSE(window->scheme.Conections.empty());
    // SchemaGood is read only after completenessCheck has run on the laid-out scheme.
    window->scheme.completenessCheck();
    EXPECT_TRUE(window->scheme.SchemaGood);
    EXPECT_EQ(w->store_.arithmetic, engine::Arithmetic::Double);
}
