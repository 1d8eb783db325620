// The text model window driven through its handlers, against a stand-in main
// window and the scripted platform.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <csignal>

#include "editor/gui/TEditForm.h"
#include "editor/rtf.h"
#include "engine/engine.h"
#include "failing_write.h"
#include "fake_main_window.h"
#include "scripted_fixture.h"

namespace quelta::editor {
namespace {

using platform::FileChoice;

// Each test gets a new TEditForm on a FakeMainWindow, with FormCreate and FormActivate already
// run, so the main window's buttons, status panels and hints start out as a fresh window sets
// them. ContinueSearch is a static member shared by every window and every test; it is cleared
// first because a test that leaves it true (ReplaceGoesOnFromTheReplacement does) would make the
// next search start from the caret instead of from the top.
class EditFormTest : public test::ScriptedTest {
protected:
    EditFormTest() {
        TEditForm::ContinueSearch = false;
        w = new TEditForm(main);
        w->FormCreate();
        w->FormActivate();
    }
    // The destructor body runs before the members are destroyed, so the window is deleted while
    // main, which it was built on, still exists.
    ~EditFormTest() override { delete w; }

    // Goes through the editor's key handlers, so buttons and status panels are updated the way
    // they are for a user, unlike setText.
    void type(const QString& text) { QTest::keyClicks(w->RichEdit1, text); }
    // Sets the text directly and marks the document modified, so Save and the close question treat
    // it as unsaved work.
    void setText(const QString& text) {
        w->RichEdit1->setPlainText(text);
        w->RichEdit1->document()->setModified(true);
    }
    // Moves the caret and drops any selection, because setPosition without KeepAnchor leaves the
    // anchor at the same place.
    void setCaret(int pos) {
        QTextCursor c = w->RichEdit1->textCursor();
        c.setPosition(pos);
        w->RichEdit1->setTextCursor(c);
    }
    QString selected() const { return w->RichEdit1->textCursor().selectedText(); }
    // A missing file gives an empty array, so a missing file and an empty file compare equal here.
    QByteArray fileBytes(const QString& p) const {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    test::FakeMainWindow main;
    TEditForm* w;
};

TEST_F(EditFormTest, NewWindowOffersOnlyPaste) {
    EXPECT_EQ(w->windowTitle(), "Quelta - Text Child Window - Noname");
    EXPECT_EQ(w->PathName, "Noname");
    EXPECT_EQ(main.buttons, ",paste");
    // A window with no text reports zero on the status panel and only paste is enabled.
    EXPECT_EQ(main.panels[1], "Number of rows: 0");
    EXPECT_EQ(main.menuAdjusts, std::vector<int>{0});
    EXPECT_EQ(main.printHint, "Print the content of the text model window");
}

TEST_F(EditFormTest, TypingOneCharacterEnablesTheEditCommands) {
    type("k");
    for (const char* word : {"save", "undo", "selectall", "find", "replace", "clear", "paste"})
        EXPECT_TRUE(main.enabled(word)) << word << " in " << main.buttons.toStdString();
    for (const char* word : {"cut", "copy", "delete"}) EXPECT_FALSE(main.enabled(word)) << word;
    EXPECT_EQ(main.panels[1], "Number of lines: 1");

    // Selecting everything is what enables cut, copy and delete; the panel then reads "rows"
    // instead of "lines".
    w->Selectall1Click();
    for (const char* word : {"cut", "copy", "delete"}) EXPECT_TRUE(main.enabled(word)) << word;
    EXPECT_EQ(main.panels[1], "Number of rows: 1");
}

TEST_F(EditFormTest, LinesCountAsTheStatusBarShowsThem) {
    struct Case {
        const char* text;
        int count;
    } cases[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"a\n\n", 2}, {"\n", 1}};
    for (const auto& c : cases) {
        w->RichEdit1->setPlainText(QString::fromUtf8(c.text));
        EXPECT_EQ(w->lineCount(), c.count) << c.text;
        EXPECT_EQ(w->lines().size(), c.count) << c.text;
    }
}

// clearAll leaves the document modified with no undo history, and undo is still expected among the
// buttons.
TEST_F(EditFormTest, ErasingWithoutUndoLeavesOnlyUndoAndPaste) {
    setText("abc");
    w->clearAll();
    EXPECT_TRUE(w->RichEdit1->document()->isModified());
    EXPECT_EQ(main.buttons, "undo,paste");
    EXPECT_FALSE(w->RichEdit1->document()->isUndoAvailable());
}

TEST_F(EditFormTest, SavedAsTextModelFileItReadsBackLineForLine) {
    setText("[*]STARTTIME=0\n[*]ENDTIME=10\nCONSTANT_ELEMENTS\n");
    ui.saveAnswers.push_back(FileChoice{path("model"), 1});
    w->Saveas1Click();

    ASSERT_EQ(ui.saveRequests.size(), 1u);
    EXPECT_EQ(ui.saveRequests[0].title, "Save file");
    EXPECT_EQ(platform::selectedFilter(ui.saveRequests[0]), "Quelta plain text model (*.ptm)");
    // The Save As dialog offers every entry of saveFilters plus one XMILE entry; filter 1 is the
    // text model entry, so ".ptm" is appended to the chosen name.
    EXPECT_EQ(ui.saveRequests[0].filters, TEditForm::saveFilters() << QStringLiteral("XMILE model (*.xmile)"));
    EXPECT_EQ(w->PathName, path("model.ptm"));
    EXPECT_EQ(w->windowTitle(), "Text model window - model.ptm");
    EXPECT_FALSE(w->RichEdit1->document()->isModified());
    EXPECT_TRUE(w->saved);
    EXPECT_EQ(main.progressCalls, 1);
    // A tagged value stream: Integer 3, then the three lines.
    const auto lines = engine::readModelFileLines(path("model.ptm").toStdString());
    EXPECT_EQ(lines, (std::vector<std::string>{"[*]STARTTIME=0", "[*]ENDTIME=10", "CONSTANT_ELEMENTS"}));

    TEditForm other(main);
    other.FormCreate();
    other.Open(path("model.ptm"));
    // Reopened, the three lines are joined without the final line break the saved text had, the
    // document is unmodified and the caret is at the start.
    EXPECT_EQ(other.RichEdit1->toPlainText(), "[*]STARTTIME=0\n[*]ENDTIME=10\nCONSTANT_ELEMENTS");
    EXPECT_EQ(other.windowTitle(), "Text model window - model.ptm");
    EXPECT_FALSE(other.RichEdit1->document()->isModified());
    EXPECT_EQ(other.RichEdit1->textCursor().position(), 0);
}

TEST_F(EditFormTest, SaveAsChoosesTheExtensionByNameAndFilter) {
    struct Case {
        const char* name;
        int filter;
        const char* written;
    } cases[] = {
        {"plain", 1, "plain.ptm"}, {"plain", 2, "plain.txt"},  {"notes.txt", 1, "notes.txt"},
        {"m.ptm", 2, "m.ptm"},     {"doc.rtf", 2, "doc.txt"},  {"doc.rtf", 3, "doc.ptm"},
        {"a.b.PTM", 1, "a.b.ptm"}, {"odd.TXT", 3, "odd.TXT"},
    };
    for (const auto& c : cases) {
        setText("x");
        // Resetting the name makes every case start as an unnamed window, so the cases do not
        // depend on the previous one's result.
        w->PathName = TEditForm::kNoname;
        ui.saveAnswers.push_back(FileChoice{path(c.name), c.filter});
        w->Saveas1Click();
        EXPECT_EQ(w->PathName, path(c.written)) << c.name << " with filter " << c.filter;
        EXPECT_TRUE(QFile::exists(path(c.written))) << c.written;
    }
}

// Plain text names are written as plain text (UTF-8), only ".rtf" names as
// rich text in the editor's font; both read back to the same text.
TEST_F(EditFormTest, PlainTextStaysPlainAndRtfNamesGetRichText) {
    // The text has a tab, characters beyond ASCII and a final line break, all of which must
    // survive the plain text route byte for byte.
    const QString text = QStringLiteral("café\n\tindented\nĐã có tệp\n");
    setText(text);
    ui.saveAnswers.push_back(FileChoice{path("notes"), 2});
    w->Saveas1Click();
    EXPECT_EQ(fileBytes(path("notes.txt")), text.toUtf8());

    // With a name already set, Save1Click writes straight to that file without a dialog; type
    // marks the text modified so the write happens at all.
    w->PathName = path("doc.rtf");
    type("x");
    w->Save1Click();
    const QByteArray rich = fileBytes(path("doc.rtf"));
    ASSERT_TRUE(rich.startsWith("{\\rtf1"));
    EXPECT_TRUE(rich.contains("Times New Roman")) << rich.constData();

    for (const char* name : {"notes.txt", "doc.rtf"}) {
        TEditForm other(main);
        other.FormCreate();
        other.Open(path(name));
        // Names starting with 'n' are the plain text file, which must read back exactly; the RTF
        // file is compared with the editor's current text, which ends with the typed "x".
        EXPECT_EQ(other.RichEdit1->toPlainText(), name[0] == 'n' ? text : w->RichEdit1->toPlainText()) << name;
    }
}

TEST_F(EditFormTest, OpensRichAndPlainTextFiles) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"doc.rtf", R"({\rtf1{\fonttbl{\f0 Arial;}}\f0 first\par second})", "first\nsecond"},
        {"utf8.txt", "line one\r\nline two\r\n", "line one\nline two\n"},
        {"latin.txt", "caf\xe9", QString::fromUtf8("café")},
    };
    for (const auto& c : cases) {
        QFile f(path(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        w->Open(path(c.name));
        EXPECT_EQ(w->RichEdit1->toPlainText(), c.text) << c.name;
        EXPECT_TRUE(w->saved);
    }
}

TEST_F(EditFormTest, DeclinedOverwriteKeepsTheFileAndTheName) {
    QFile f(path("taken.ptm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    setText("new text");
    ui.saveAnswers.push_back(FileChoice{path("taken"), 1});
    // The overwrite question is answered No, so nothing is written: the window stays unnamed, the
    // old bytes stay and the text stays modified.
    ui.questionAnswers.push_back(QMessageBox::No);
    w->Saveas1Click();
    EXPECT_EQ(main.overwriteQuestions, std::vector<QString>{path("taken.ptm")});
    EXPECT_EQ(w->PathName, "Noname");
    EXPECT_EQ(fileBytes(path("taken.ptm")), "old");
    EXPECT_TRUE(w->RichEdit1->document()->isModified());
}

TEST_F(EditFormTest, SaveWritesOnlyModifiedText) {
    // A document that is not modified is not saved at all, so no dialog is requested.
    w->Save1Click();  // nothing typed: nothing asked
    EXPECT_TRUE(ui.saveRequests.empty());
    setText("a");
    ui.saveAnswers.push_back(FileChoice{path("s"), 1});
    w->Save1Click();  // no name yet: Save As
    EXPECT_EQ(w->PathName, path("s.ptm"));
    type("b");
    w->Save1Click();  // has a name: written without a dialog
    EXPECT_EQ(ui.saveRequests.size(), 1u);
    // setPlainText leaves the caret at the start, so typing "b" before "a" gives "ba", which is
    // the first line written.
    EXPECT_EQ(engine::readModelFileLines(path("s.ptm").toStdString()).at(0), "ba");
}

// A save that fails keeps the earlier file byte for byte and the text marked
// modified, as a text model file and as plain text, however the write fails.
TEST_F(EditFormTest, FailedSaveKeepsTheEarlierFile) {
    // Every failure kind from test::kWriteFailures is tried for both a text model name and a plain
    // text name.
    for (const char* name : {"keep.ptm", "keep.txt"}) {
        for (const auto how : test::kWriteFailures) {
            test::FailingWrite f(how, name, "the earlier file");
            setText(QString(3 * test::kSizeLimitBytes, QLatin1Char('x')));
            w->PathName = QString::fromStdString(f.target);
            // Marking the window saved with a name makes Save1Click write directly to the target,
            // so the failure happens in the write itself.
            w->saved = true;
            ui.messages.clear();
            f.run([&] { w->Save1Click(); });
            ASSERT_EQ(ui.messages.size(), 1u) << name << ", " << describe(how);
            EXPECT_TRUE(ui.messages[0].startsWith("Cannot create file \"" + w->PathName + "\"."))
                << ui.messages[0].toStdString();
            // For FileForFolder the expected contents are empty instead of the earlier text.
            EXPECT_EQ(f.contents(), how == test::WriteFailure::FileForFolder ? "" : "the earlier file")
                << name << ", " << describe(how);
            // The folder must hold the same entries afterwards, so a failed save leaves no extra
            // file behind.
            EXPECT_EQ(f.entries(), f.entriesBefore()) << name << ", " << describe(how);
            EXPECT_TRUE(w->RichEdit1->document()->isModified()) << name << ", " << describe(how);
        }
    }
}

// Even when the file cannot be read, the window takes the new name and title.
TEST_F(EditFormTest, UnreadableFilesReportAndKeepTheNewName) {
    w->Open(path("missing.ptm"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].startsWith("Cannot open file")) << ui.messages[0].toStdString();
    EXPECT_EQ(w->PathName, path("missing.ptm"));
    EXPECT_EQ(w->windowTitle(), "Text model window - missing.ptm");

    QFile f(path("damaged.ptm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x02\x05\x06\x01" "a");  // five lines promised, one given
    f.close();
    w->Open(path("damaged.ptm"));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1], "Stream read error");
}

// A file whose text is longer than the editor holds is not opened cut: the
// window says so and keeps its own text and file, so nothing cut can be saved
// over the file. Text of many-byte characters within the limit opens whole.
TEST_F(EditFormTest, TextLongerThanTheEditorHoldsIsRefused) {
    // The editor's limit counts characters; the refusals below are checked against this value of
    // 5000000.
    const int limit = w->RichEdit1->maxLength();
    ASSERT_EQ(limit, 5'000'000);
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    };
    QByteArray lines("\x04", 1);
    const qint32 count = limit + 2;  // their line breaks alone pass the limit
    lines.append(reinterpret_cast<const char*>(&count), 4);
    for (qint32 i = 0; i < count; ++i) lines.append("\x06\x00", 2);
    // long.txt holds 5000001 single byte characters, one over the limit; lines.ptm promises count
    // entries, built from a first byte, a four byte count in host byte order and count two byte
    // entries.
    const QString files[] = {write("long.txt", QByteArray(limit + 1, 'x')), write("lines.ptm", lines)};

    // The window is put into a known saved state so each refusal can be shown to leave text, name
    // and title as they were.
    w->RichEdit1->setPlainText(QStringLiteral("kept text"));
    w->PathName = path("own.ptm");
    w->setWindowTitle(QStringLiteral("Text model window - own.ptm"));
    w->saved = true;
    w->RichEdit1->document()->setModified(false);
    for (const QString& file : files) {
        ui.messages.clear();
        w->Open(file);
        EXPECT_EQ(ui.messages, std::vector<QString>{"Cannot open file \"" + file +
                                                    "\" in a text window: its text is longer than the 5000000 "
                                                    "characters a text window holds."});
        EXPECT_EQ(w->RichEdit1->toPlainText(), "kept text");
        EXPECT_EQ(w->PathName, path("own.ptm"));
        EXPECT_EQ(w->windowTitle(), "Text model window - own.ptm");
    }

    // 1700000 characters need 5100000 bytes in UTF-8, more than the limit in bytes but fewer
    // characters than it, so the file must open whole.
    const QString vietnamese = QString(1'700'000, QChar(0x1EC7));  // three bytes each in UTF-8
    ui.messages.clear();
    w->Open(write("wide.txt", vietnamese.toUtf8()));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(w->RichEdit1->toPlainText(), vietnamese);
    EXPECT_EQ(w->PathName, path("wide.txt"));
}

TEST_F(EditFormTest, FindStartsAtTheTopUnlessSomethingIsSelected) {
    setText("level = level + 1\nlevel");
    // Text offsets: "level" at 0, at 8 after "level = ", and at 18 after the 18 characters "level
    // = level + 1\n".
    setCaret(10);  // the caret alone does not count
    w->Find({"level", {}, false, false});
    EXPECT_EQ(w->FoundAt, 0);
    EXPECT_EQ(selected(), "level");
    w->Find({"level", {}, false, false});  // from the end of the selection
    EXPECT_EQ(w->FoundAt, 8);
    w->Find({"level", {}, false, false});
    EXPECT_EQ(w->FoundAt, 18);
    w->Find({"level", {}, false, false});
    EXPECT_EQ(w->FoundAt, -1);
    EXPECT_EQ(ui.messages, std::vector<QString>{"Can not find string: level"});
    EXPECT_EQ(selected(), "level");  // the last match stays selected
}

TEST_F(EditFormTest, FindHonoursCaseAndWholeWords) {
    setText("Stocks stock STOCK");
    // Case-sensitive and whole words: "Stocks" is skipped for being longer and "STOCK" for its
    // case, leaving offset 7.
    w->Find({"stock", {}, true, true});
    EXPECT_EQ(w->FoundAt, 7);
    setCaret(0);
    w->Find({"STOCK", {}, true, false});
    EXPECT_EQ(w->FoundAt, 13);
}

TEST_F(EditFormTest, ReplaceAllEndsWithTheNotFoundMessage) {
    setText("a+b+a*a");
    // Each "a" becomes "xa" once: the search goes on after the inserted text, so the "a" inside
    // each "xa" is not matched again and the run ends when nothing more is found.
    w->ReplaceReplace({"a", "xa", false, false}, true);
    EXPECT_EQ(w->RichEdit1->toPlainText(), "xa+b+xa*xa");
    EXPECT_EQ(ui.messages, std::vector<QString>{"Can not find string: a"});
    EXPECT_FALSE(TEditForm::ContinueSearch);
}

TEST_F(EditFormTest, ReplaceGoesOnFromTheReplacement) {
    setText("k=1\nk=2\nk=3");
    // Replace acts only on a selected match; with the caret alone the text is unchanged.
    w->ReplaceReplace({"k", "m", false, false}, false);  // nothing selected: nothing happens
    EXPECT_EQ(w->RichEdit1->toPlainText(), "k=1\nk=2\nk=3");
    w->ReplaceFind({"k", "m", false, false});
    EXPECT_EQ(w->FoundAt, 0);
    w->ReplaceReplace({"k", "m", false, false}, false);
    EXPECT_EQ(w->RichEdit1->toPlainText(), "m=1\nk=2\nk=3");
    // After replacing at 0 the next "k", at 4 in "m=1\nk=2\nk=3", is selected and ContinueSearch
    // stays set.
    EXPECT_EQ(w->FoundAt, 4);  // the next one is selected
    EXPECT_TRUE(TEditForm::ContinueSearch);
    // Searching now goes on from the caret, even with nothing selected.
    setCaret(6);
    w->Find({"k", {}, false, false});
    // With ContinueSearch set, the search starts at caret 6 and finds the "k" at 8, not the one at
    // 4.
    EXPECT_EQ(w->FoundAt, 8);
}

// answers are the queued replies to questions, dialog the reply of the save dialog, allowed the
// expected result of CheckSaveFile, and written whether the file ends up with content.
struct CloseCase {
    const char* what;
    bool savedBefore;
    std::vector<QMessageBox::StandardButton> answers;
    std::optional<FileChoice> dialog;
    bool allowed;
    bool written;
};

TEST_F(EditFormTest, TheSaveQuestionBeforeTextIsLost) {
    const CloseCase cases[] = {
        {"No discards", false, {QMessageBox::No}, std::nullopt, true, false},
        {"Cancel keeps", false, {QMessageBox::Cancel}, std::nullopt, false, false},
        {"Yes and a cancelled dialog lets go", false, {QMessageBox::Yes}, std::nullopt, true, false},
        {"Yes and a name saves", false, {QMessageBox::Yes}, FileChoice{QString(), 1}, true, true},
        {"Yes on a saved window writes", true, {QMessageBox::Yes}, std::nullopt, true, true},
        {"Yes, declined overwrite keeps", false, {QMessageBox::Yes, QMessageBox::No}, FileChoice{QString(), 1}, false,
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString file = path(QStringLiteral("close%1.ptm").arg(n++));
        TEditForm e(main);
        e.FormCreate();
        // An empty file is made first when the window counts as saved or when a second answer is
        // queued, since that answer is for the overwrite question about an existing file; a file
        // size above zero then shows that the text was written.
        if (c.savedBefore || c.answers.size() > 1) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
        }
        if (c.savedBefore) {
            e.PathName = file;
            e.saved = true;
        }
        e.RichEdit1->setPlainText("text");
        e.RichEdit1->document()->setModified(true);
        for (auto a : c.answers) ui.questionAnswers.push_back(a);
        // Unsaved windows answered Yes get a save dialog reply: nullopt is a cancelled dialog,
        // otherwise this case's file with filter 1; a saved window answered Yes writes without a
        // dialog, so nothing is queued.
        if (c.dialog || (!c.savedBefore && c.answers.front() == QMessageBox::Yes))
            ui.saveAnswers.push_back(c.dialog ? std::optional<FileChoice>(FileChoice{file, 1}) : std::nullopt);
        EXPECT_EQ(e.CheckSaveFile(), c.allowed) << c.what;
        EXPECT_EQ(QFileInfo(file).size() > 0, c.written) << c.what;
        // Every queued answer must be used, so each question and dialog the case expects was
        // actually asked.
        EXPECT_TRUE(ui.allAnswersUsed()) << c.what;
    }
}

TEST_F(EditFormTest, ClosingIsRefusedWhileTheProgramIsBusy) {
    type("x");
    // While the main window reports itself busy, closing is refused and counted as a refusal
    // without asking about the unsaved text.
    main.storeData.RFBusy = true;
    EXPECT_FALSE(w->FormCloseQuery());
    EXPECT_EQ(main.readyRefusals, 1);
    main.storeData.RFBusy = false;
    ui.questionAnswers.push_back(QMessageBox::No);
    EXPECT_TRUE(w->FormCloseQuery());
    // Closing gives the main window back its state without a child window: no buttons, the general
    // print hint and a menu adjustment of -1.
    w->FormClose();
    EXPECT_EQ(main.menuAdjusts.back(), -1);
    EXPECT_EQ(main.buttons, "");
    EXPECT_EQ(main.printHint, "Print child window");
}

TEST_F(EditFormTest, ClipboardCommands) {
    setText("alpha beta");
    QTextCursor c = w->RichEdit1->textCursor();
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    w->RichEdit1->setTextCursor(c);
    w->cut();
    EXPECT_EQ(ui.clipboard()->text(), "alpha");
    EXPECT_EQ(w->RichEdit1->toPlainText(), " beta");
    w->paste();
    EXPECT_EQ(w->RichEdit1->toPlainText(), "alpha beta");
    QMimeData* image = new QMimeData;
    image->setImageData(QImage(4, 4, QImage::Format_RGB32));
    ui.clipboard()->setMimeData(image);
    // The clipboard now holds only an image, and a paste then leaves the text unchanged.
    w->paste();  // only text is pasted
    EXPECT_EQ(w->RichEdit1->toPlainText(), "alpha beta");
}

TEST_F(EditFormTest, TheEditorHoldsAtMostItsLimit) {
    w->RichEdit1->setMaxLength(10);
    ui.clipboard()->setText("0123456789abcdef");
    // Only the first 10 of the 16 pasted characters fit, and typing at the limit adds nothing.
    w->paste();
    EXPECT_EQ(w->RichEdit1->toPlainText(), "0123456789");
    type("z");
    EXPECT_EQ(w->RichEdit1->toPlainText(), "0123456789");
}

TEST_F(EditFormTest, PrintsToAPdfFile) {
    setText("[*]STARTTIME=0");
    // The first print request is cancelled; the second names a PDF file, which must then be
    // written and not empty.
    ui.printAnswers.push_back(std::nullopt);  // cancelled
    w->Print1Click();
    ui.printAnswers.push_back(path("out.pdf"));
    w->Print1Click();
    EXPECT_GT(QFileInfo(path("out.pdf")).size(), 0);
    EXPECT_EQ(main.printerData.docName(), "Noname");
}

}  // namespace
}  // namespace quelta::editor
