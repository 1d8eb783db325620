// File > Save As "XMILE model (*.xmile)" of the text model and scheme windows
// (an export: the window keeps its file), and the results table of an imported
// model's run under the source's names.
#include <QFile>
#include <algorithm>

#include "interchange/xmile_writer.h"
#include "round_trip.h"
#include "scheme/gui/TSchemaWindow.h"
#include "scheme/model_export.h"
#include "shell_fixture.h"

using namespace quelta;
using platform::FileChoice;
using platform::ScriptedPlatform;

namespace {

// Returns an empty string when the file cannot be opened, so a missing file reads as empty text.
std::string fileText(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// The ASSERT_TRUE only ends this helper when the file cannot be created; the calling test goes on.
void writeText(const QString& p, const QByteArray& bytes) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// 1 state, 2 intermediates (one of constants only would come back as a constant), 1 constant.
std::vector<std::string> smallModel() {
    std::vector<std::string> lines = test::smallModel();
    // std::replace swaps only whole lines equal to "[*]inflow=2", making the inflow depend on the
    // stock.
    std::replace(lines.begin(), lines.end(), std::string("[*]inflow=2"), std::string("[*]inflow=0.02*stock"));
    return lines;
}

class SaveAsXmileTest : public test::ShellTest {
protected:
    // A text model file of these lines opened in a text window.
    editor::TEditForm* openText(const std::vector<std::string>& lines) {
        // The text model type makes the file open as a text window; the cast gives null if the
        // active child is anything else.
        ui.openAnswers.push_back(FileChoice{writeModel(QStringLiteral("model.ptm"), lines), platform::kTypeTextModel});
        w->openbuttonclick();
        return qobject_cast<editor::TEditForm*>(w->activechild());
    }

    // Queues the answer to the time frame dialog, filling start, end and step before pressing the
    // button; it must be queued before the click that opens the dialog.
    void timeFrame(const QString& start, const QString& end, const QString& step,
                   const QString& button = QStringLiteral("Continue")) {
        ui.dialogAnswers.push_back(ScriptedPlatform::fillThenClick<shell::TSetTime>(
            [=](shell::TSetTime& d) {
                d.StartT->setText(start);
                d.EndT->setText(end);
                d.StepT->setText(step);
            },
            button));
    }

    // Header row 1 of the last results table: the column names.
    QStringList lastTableNames() {
        QStringList names;
        const auto tables = windowsOf<table::TResultsForm>();
        // No results table gives an empty list.
        if (tables.isEmpty()) return names;
        const table::TableData& t = tables.back()->grid();
        // Columns 0 and 1 are left out; the names start at column 2 of header row 1.
        for (std::int32_t c = 2; c < t.cols; ++c) names << QString::fromStdString(t.at(1, c));
        return names;
    }
};

TEST_F(SaveAsXmileTest, TextModelIsExportedAndReadsBackToTheSameRun) {
    auto* window = openText(smallModel());
    ASSERT_NE(window, nullptr);
    const QString caption = window->windowTitle();
    // The chosen name ends in .ptm, but the XMILE filter makes the file exported.xmile, as the
    // checks after the click show.
    ui.saveAnswers.push_back(FileChoice{path("exported.ptm"), editor::TEditForm::kXmileFilter});
    w->Luvotp1Click();
    ASSERT_EQ(ui.saveRequests.size(), 1u);
    // The dialog offers the window's usual save filters with the XMILE filter appended.
    EXPECT_EQ(ui.saveRequests[0].filters, editor::TEditForm::saveFilters() << QStringLiteral("XMILE model (*.xmile)"));
    EXPECT_EQ(ui.saveRequests[0].filterIndex, 1);
    EXPECT_TRUE(ui.messages.empty()) << test::joined(ui.messages);
    EXPECT_FALSE(QFileInfo::exists(path("exported.ptm")));
    // The exported file must read back to the same run under both arithmetics; an empty difference
    // means it does.
    for (auto a : {engine::Arithmetic::FourDecimal, engine::Arithmetic::Double})
        EXPECT_EQ(test::readBackDifference(smallModel(), fileText(path("exported.xmile")), a), "");
    // An export: the window's file, caption and unsaved state stay.
    EXPECT_EQ(window->PathName, path("model.ptm"));
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_FALSE(window->RichEdit1->document()->isModified());
}

TEST_F(SaveAsXmileTest, ExistingFileIsReplacedOnlyOnYesAndAFailureLeavesItWhole) {
    std::vector<std::string> unwritable = smallModel();
    unwritable.insert(unwritable.begin() + 8, "[*]x=2(3)");  // an intermediate element the writer cannot express
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* answer;  // to "file exists", or none
        bool replaced;
        bool failed;
    };
    const Case cases[] = {
        {"declined", smallModel(), "Không", false, false},
        {"replaced", smallModel(), "Có", true, false},
        {"not expressible", unwritable, "Có", false, true},
        {"not expressible, no earlier file", unwritable, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* window = openText(c.lines);
        ASSERT_NE(window, nullptr);
        const QString target = path(QStringLiteral("out.xmile"));
        // Each case starts without the target; where an answer is given, an earlier file is
        // written first so the exists question is asked.
        QFile::remove(target);
        if (c.answer) {
            writeText(target, "earlier");
            ui.dialogAnswers.push_back(ScriptedPlatform::click(QString::fromUtf8(c.answer)));
        }
        // Cleared so only the messages of this case are counted.
        ui.messages.clear();
        ui.saveAnswers.push_back(FileChoice{target, editor::TEditForm::kXmileFilter});
        w->Luvotp1Click();
        if (c.failed) {
            ASSERT_EQ(ui.messages.size(), 1u);
            // The window shows the writer's own failure message for the same lines unchanged.
            EXPECT_EQ(ui.messages[0].toStdString(), interchange::writeXmile(c.lines, {}, "model").message);
        } else {
            EXPECT_TRUE(ui.messages.empty()) << test::joined(ui.messages);
        }
        // The earlier file survives unless it was replaced; without one, a failed export leaves no
        // file at all.
        if (c.answer)
            EXPECT_EQ(fileText(target) == "earlier", !c.replaced);
        else
            EXPECT_FALSE(QFileInfo::exists(target));
        // In every case the window keeps its own file.
        EXPECT_EQ(window->PathName, path("model.ptm"));
    }
}

TEST_F(SaveAsXmileTest, SchemeIsExportedWithItsPositionsAsTheView) {
    QAction* openAsScheme = w->findChild<QAction*>(QStringLiteral("OpenAsScheme1"));
    ASSERT_NE(openAsScheme, nullptr);
    ui.openAnswers.push_back(FileChoice{QStringLiteral(TEST_MODELS_DIR "/samples/teacup/teacup.mdl"), 12});
    openAsScheme->trigger();
    auto* window = qobject_cast<scheme::TSchemaWindow*>(w->activechild());
    ASSERT_NE(window, nullptr);
    // Kept to show later that the export did not change the scheme's file.
    const std::string schemeFile = window->scheme.PathName;

    // Cancelled at the time frame: nothing written.
    ui.saveAnswers.push_back(FileChoice{path("cancelled"), scheme::TSchemaWindow::kXmileFilter});
    timeFrame(QStringLiteral("0"), QStringLiteral("30"), QStringLiteral("0.125"), QStringLiteral("Cancel"));
    w->Luvotp1Click();
    EXPECT_FALSE(QFileInfo::exists(path("cancelled.xmile")));
    EXPECT_EQ(ui.saveRequests.back().filters,
              scheme::TSchemaWindow::saveFilters() << QStringLiteral("XMILE model (*.xmile)"));
    EXPECT_EQ(ui.saveRequests.back().filterIndex, 1);

    // A name without extension; the file written is teacup.xmile.
    ui.saveAnswers.push_back(FileChoice{path("teacup"), scheme::TSchemaWindow::kXmileFilter});
    timeFrame(QStringLiteral("0"), QStringLiteral("30"), QStringLiteral("0.125"));
    w->Luvotp1Click();
    EXPECT_TRUE(ui.messages.empty()) << test::joined(ui.messages);
    const std::string xml = fileText(path("teacup.xmile"));
    for (const auto& e : window->scheme.Elements) {
        if (e.kind() != scheme::ElementKind::State) continue;
        // Each state element's centre must appear as the x and y attributes of its view position.
        const std::string at = "x=\"" + std::to_string(e.CenterX) + "\" y=\"" + std::to_string(e.CenterY) + "\"";
        EXPECT_NE(xml.find(at), std::string::npos) << e.VarName << " " << at << "\n" << xml;
    }
    // The text model built from the scheme with the same time frame is the reference the XMILE
    // must reproduce in double precision.
    const auto lines = scheme::exportLines(window->scheme, "0", "30", "0.125", engine::NumberFormat{});
    EXPECT_EQ(test::readBackDifference(lines, xml, engine::Arithmetic::Double), "");
    // Exporting leaves the scheme's file, its unsaved state and its caption as they were.
    EXPECT_EQ(window->scheme.PathName, schemeFile);
    EXPECT_FALSE(window->scheme.saved);
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("teacup.vec")));
}

TEST_F(SaveAsXmileTest, ResultsOfAnImportedModelShowTheSourceNames) {
    // Copied into the test directory so saving writes teacup.ptm beside the copy.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_MODELS_DIR "/samples/teacup/teacup.xmile"), path("teacup.xmile")));
    ui.openAnswers.push_back(FileChoice{path("teacup.xmile"), 12});
    w->openbuttonclick();
    auto* window = qobject_cast<editor::TEditForm*>(w->activechild());
    ASSERT_NE(window, nullptr);
    window->saveFile();  // teacup.ptm beside the source
    ASSERT_TRUE(window->saved);

    // The run of the window's own file shows the source's names in the table header.
    run(path("teacup.ptm"));
    QStringList names = lastTableNames();
    for (const char* shown : {"Teacup Temperature", "d(Teacup Temperature)/dt", "Heat Loss to Room", "Room Temperature"})
        EXPECT_TRUE(names.contains(QLatin1String(shown))) << shown << " in " << names.join(QLatin1Char('|')).toStdString();

    // The same model in a file the window did not write: the model's own names.
    std::vector<std::string> lines;
    // The lines come from the window's current text and are copied into another file.
    for (const auto& l : window->lines()) lines.push_back(l.toStdString());
    run(writeModel(QStringLiteral("copy.ptm"), lines));
    names = lastTableNames();
    EXPECT_TRUE(names.contains(QLatin1String("teacup_temperature"))) << names.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(names.contains(QLatin1String("Teacup Temperature")));

    // An element renamed in the window shows the name it has now.
    QString text = window->RichEdit1->toPlainText();
    // Every room_temperature in the text becomes room before the text replaces the editor's
    // contents and is saved.
    text.replace(QStringLiteral("room_temperature"), QStringLiteral("room"));
    window->RichEdit1->selectAll();
    window->RichEdit1->insertPlainText(text);
    window->saveFile();
    run(path("teacup.ptm"));
    names = lastTableNames();
    EXPECT_TRUE(names.contains(QLatin1String("room"))) << names.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(names.contains(QLatin1String("Teacup Temperature")));
}

}  // namespace
