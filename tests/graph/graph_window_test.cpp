// The graph window against a stand-in main window and the scripted platform:
// drawing, pause by click, files, clipboard, printing and rebuilding.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include "draw_helpers.h"
#include "failing_write.h"
#include "fake_main_window.h"
#include "graph/graph_file.h"
#include "graph/gui/graph_commands.h"
#include "graph/gui/tsimbitmapform.h"
#include "scripted_fixture.h"
#include "stream/value_stream.h"



namespace quelta::graph {
namespace {

using platform::FileChoice;
using test::at;
using test::kBlack;
using test::kRed;
using test::kWhite;

// ramp gives i, so 101 points span 0 to 100; wave gives (i mod 7) times 3, so from 7 points on it
// spans 0 to 18, as the legends below show.
double ramp(std::size_t i) { return static_cast<double>(i); }
double wave(std::size_t i) { return static_cast<double>(i % 7) * 3.0; }

class GraphWindowTest : public test::ScriptedTest {
protected:
    // Registers the graph window kind so the fake main window can build one through createChild by
    // the name graph.
    GraphWindowTest() { main.kinds.add(graphWindowKind()); }

    // The kind is set on the main window before creation because the new window reads it then:
    // time gives an 800 by 400 picture, an empty string 600 by 400.
    tsimbitmapform* newWindow(const char* phaseortime = "time") {
        main.phaseortimeValue = QString::fromLatin1(phaseortime);
        return qobject_cast<tsimbitmapform*>(main.createChild(QStringLiteral("graph")));
    }
    // A window that has drawn this time graph, as the Draw Graph command leaves it.
    tsimbitmapform* timeWindow(GraphData d) {
        // setGraph must come before timegraph, which draws the held data into the window's bitmap.
        auto* w = newWindow();
        w->setGraph(std::move(d));
        w->timegraph();
        return w;
    }
    tsimbitmapform* phaseWindow(GraphData d) {
        auto* w = newWindow("phase");
        w->setGraph(std::move(d));
        w->phasegraph();
        return w;
    }
    // test::timeData names its series e0, e1 and so on, the names the legends and a reopened file
    // show.
    static GraphData twoSeries(std::size_t points = 101) {
        return test::timeData({test::series(points, ramp), test::series(points, wave)});
    }
    // Returns the first recorded text equal to t, or null, so tests can check a legend's position
    // and colour.
    static const DrawnText* text(const tsimbitmapform& w, const QString& t) {
        for (const auto& x : w.texts)
            if (x.text == t) return &x;
        return nullptr;
    }
    // Gives an empty array when the file cannot be opened, so a missing file compares unequal to
    // any written one.
    QByteArray bytes(const QString& p) const {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Builds damaged or foreign files from raw bytes; the ASSERT ends the helper at once if the
    // file cannot be created.
    void writeBytes(const QString& p, const std::vector<std::uint8_t>& b) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size()));
    }

    test::FakeMainWindow main;
};

// A new window holds a blank picture, is titled Noname and enables only the spins and paste;
// saveas with nothing drawn opens no save dialog.
TEST_F(GraphWindowTest, NewWindowHoldsABlankPictureWithLegendSpace) {
    auto* w = newWindow();
    EXPECT_EQ(w->windowTitle(), "Graph Child Window - Noname");
    EXPECT_EQ(w->pathname, "Noname");
    EXPECT_TRUE(w->Empty);
    EXPECT_FALSE(w->graphmodified);
    EXPECT_EQ(w->childcanberesized, 1);
    EXPECT_EQ(w->bitmap.bitmap.size(), QSize(800, 400));
    EXPECT_EQ(main.menuAdjusts, std::vector<int>{0});
    EXPECT_EQ(main.buttons, "spin1,spin2,paste");  // activated: nothing to save or copy yet
    EXPECT_EQ(main.panels[1], "x:800");
    EXPECT_EQ(main.panels[2], "y:400");
    EXPECT_EQ(main.spinHints[1], "Increase/Reduce graph height");
    EXPECT_EQ(newWindow("")->bitmap.bitmap.size(), QSize(600, 400));
    w->saveas();  // nothing drawn: nothing to save
    EXPECT_TRUE(ui.saveRequests.empty());
}

// After drawing, the window is modified and not empty, and painting, BFBusy, the busy cursor,
// status panel 3 and the hint are all off again; legend 1 sits at (390, 50) with the default font.
TEST_F(GraphWindowTest, DrawingATimeGraphMarksTheWindowAndEndsNotBusy) {
    auto* w = timeWindow(twoSeries());
    EXPECT_TRUE(w->graphmodified);
    EXPECT_FALSE(w->Empty);
    EXPECT_FALSE(w->painting);
    EXPECT_FALSE(main.storeData.BFBusy);
    EXPECT_FALSE(ui.cursorBusy);
    EXPECT_EQ(main.panels[3], "");
    EXPECT_FALSE(w->PaintBox1->ShowHint);
    ASSERT_NE(text(*w, "<0>e0: 0.000<->100.000"), nullptr);
    EXPECT_EQ(text(*w, "<1>e1: 0.000<->18.000")->topLeft, QPoint(390, 50));
    EXPECT_EQ(at(w->bitmap.bitmap, 30, 309), kBlack);  // series 0 starts at the bottom left
    EXPECT_TRUE(ui.waits.empty());  // the speed bar at its top: no animation
    w->FormActivate();
    EXPECT_EQ(main.buttons, "spin1,spin2,paste,save,copy");
}

TEST_F(GraphWindowTest, DrawingErrorsAreReported) {
    // A single point cannot be drawn: each kind shows its own message once, and painting and
    // BFBusy are cleared afterwards.
    auto* t = timeWindow(test::timeData({test::constant(1, 5)}));
    EXPECT_EQ(ui.messages, std::vector<QString>{"Lỗi vẽ đồ thị thời gian!"});
    EXPECT_FALSE(t->painting);
    EXPECT_FALSE(main.storeData.BFBusy);
    ui.messages.clear();
    phaseWindow(test::phaseData(test::constant(1, 5), test::constant(1, 5)));
    EXPECT_EQ(ui.messages, std::vector<QString>{"Error while drawing phase graph!"});
}

// A phase axis that never changes ends in the message and the window closing itself; graphmodified
// stays false, so no save question is asked and menuAdjusts ends with -1.
TEST_F(GraphWindowTest, ConstantPhaseElementClosesTheWindowUnasked) {
    auto* w = phaseWindow(test::phaseData(test::series(20, ramp), test::constant(20, 3)));
    EXPECT_EQ(ui.messages, std::vector<QString>{"Can not draw phase graph because one element is constant!"});
    EXPECT_FALSE(w->graphmodified);
    EXPECT_FALSE(main.storeData.BFBusy);
    // Processes pending events so any queued close takes effect before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(main.menuAdjusts.back(), -1);  // closed, without a save question
    EXPECT_TRUE(main.yesNoCancelQuestions.empty());
}

TEST_F(GraphWindowTest, AnimatedDrawingWaitsPerSegmentAndPausesOnClick) {
    // With the speed bar below its top the drawing waits per segment and processes events while it
    // waits, which is where onProcessEvents plays the user.
    main.trackBar = 7;
    auto* w = newWindow();
    w->setGraph(test::timeData({test::series(6, ramp)}));
    // The user clicks at the second segment and again after three pause slices.
    std::vector<QString> hints;
    bool clicked = false;
    auto waitsOf = [&](int ms) { return std::count(ui.waits.begin(), ui.waits.end(), ms); };
    ui.onProcessEvents = [&] {
        // The first click comes after the first 6 ms wait and pauses the drawing; once three pause
        // slices have passed, a mouse move and a second click resume it, turning the hint to the
        // stop text.
        if (waitsOf(6) == 1 && !clicked) {
            clicked = true;
            w->PaintBox1Click();
            hints.push_back(w->PaintBox1->Hint);
        } else if (w->paintpause && waitsOf(kPauseSliceMilliseconds) == 3) {
            w->PaintBox1MouseMove();
            hints.push_back(w->PaintBox1->Hint);
            w->PaintBox1Click();
            hints.push_back(w->PaintBox1->Hint);
        }
    };
    w->timegraph();
    ui.onProcessEvents = nullptr;
    // Five segments of (10 - 7) units of 2 ms; the pause waits in slices.
    EXPECT_EQ(waitsOf(6), 5);
    EXPECT_EQ(waitsOf(kPauseSliceMilliseconds), 3);
    EXPECT_EQ(hints, (std::vector<QString>{"Click mouse to continue drawing graph",
                                           "Click mouse to continue drawing graph",
                                           "Click mouse to stop drawing graph"}));
    EXPECT_FALSE(w->paintpause);
    EXPECT_FALSE(w->PaintBox1->ShowHint);
    // The curve ends in its own colour, not the highlight's.
    EXPECT_EQ(test::count(w->bitmap.bitmap, QRect(31, 31, 278, 278), kRed), 0);

    // Idle: a move or a click only switches the hint off.
    w->PaintBox1->setHint(true, QStringLiteral("x"));
    w->PaintBox1Click();
    EXPECT_FALSE(w->PaintBox1->ShowHint);
    EXPECT_FALSE(w->paintpause);

    // The phase graph waits ten times longer per segment.
    ui.waits.clear();
    auto* p = newWindow("phase");
    p->setGraph(test::phaseData(test::series(4, ramp), test::series(4, wave)));
    p->phasegraph();
    EXPECT_EQ(ui.waits, (std::vector<int>{60, 60}));
}

TEST_F(GraphWindowTest, ClickDuringAFastDrawingLeavesThePauseForTheNextAnimatedOne) {
    // At the default, top speed no segment waits, yet events are still processed while painting; a
    // click then sets paintpause without stopping the drawing, so the flag stays for the next
    // animated one.
    auto* w = newWindow();
    w->setGraph(test::timeData({test::series(5, ramp)}));
    bool clicked = false;
    ui.onProcessEvents = [&] {
        if (w->painting && !clicked) {
            clicked = true;
            w->PaintBox1Click();
        }
    };
    w->timegraph();
    ui.onProcessEvents = nullptr;
    EXPECT_FALSE(w->painting);
    EXPECT_TRUE(w->paintpause);
}

TEST_F(GraphWindowTest, TimeGraphSavedAndReopenedKeepsItsCurvesAndIncrements) {
    auto* w = newWindow();
    w->setGraph(twoSeries());
    // Spin 1 sets lastspinv to 40 and spin 2 sets lastspinh to 60; the graph file stores both and
    // a reopened window gives them back to its spins and picture size.
    w->spinChanged(1, 40);
    w->spinChanged(2, 60);
    w->timegraph();
    ASSERT_TRUE(w->graphmodified);
    const QString file = path("two");
    // FileChoice pairs the chosen path with a filter index; index 1 is the graph filter, so the
    // name without an extension gets .stm.
    ui.saveAnswers.push_back(FileChoice{file, 1});
    w->saveFileAs();
    ASSERT_EQ(ui.saveRequests.size(), 1u);
    EXPECT_EQ(ui.saveRequests[0].title, "Save file");
    EXPECT_EQ(platform::selectedFilter(ui.saveRequests[0]), "Quelta graph (*.stm)");
    EXPECT_EQ(ui.saveRequests[0].filters,
              (QStringList{"Quelta graph (*.stm)", "Bitmap (*.bmp)", "All files (*)"}));
    EXPECT_EQ(w->pathname, file + ".stm");
    EXPECT_TRUE(w->saved);
    EXPECT_FALSE(w->graphmodified);
    EXPECT_EQ(w->windowTitle(), "Graph Child Window - two.stm");
    EXPECT_EQ(main.buttons, "copy,paste");
    // Exactly one progress call is made for the save.
    EXPECT_EQ(main.progressCalls, 1);

    const GraphFile onDisk = readGraphFile((file + ".stm").toStdString());
    EXPECT_EQ(onDisk.lastspinv, 40);
    EXPECT_EQ(onDisk.lastspinh, 60);

    auto* r = newWindow("");
    r->open(file + ".stm");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(main.openError);
    ASSERT_TRUE(r->data.isTime());
    EXPECT_EQ(r->data._timegrname, (ArrayOfStr{"e0", "e1"}));
    EXPECT_EQ(*r->data._timegrvalue[0], *w->data._timegrvalue[0]);
    EXPECT_EQ(*r->data._timegrvalue[1], *w->data._timegrvalue[1]);
    EXPECT_EQ(r->lastspinv, 40);
    EXPECT_EQ(r->lastspinh, 60);
    EXPECT_EQ(main.spins[1], 40);
    EXPECT_EQ(main.spins[2], 60);
    // Rebuilt with the legend space of its font: 20 x 12 + 50.
    EXPECT_EQ(r->bitmap.bitmap.size(), QSize(290 + 60 + 600, 40 + 400));
    EXPECT_NE(text(*r, "<1>e1: 0.000<->18.000"), nullptr);
    EXPECT_EQ(r->windowTitle(), "Graph Child Window - two.stm");
    EXPECT_TRUE(r->saved);
    EXPECT_FALSE(r->graphmodified);
    EXPECT_FALSE(r->Empty);
    EXPECT_EQ(r->pathname, file + ".stm");
    EXPECT_EQ(main.buttons, "copy,paste,spin1,spin2");
    EXPECT_FALSE(main.storeData.BFBusy);
    EXPECT_TRUE(main.spinsEnabled);
}

TEST_F(GraphWindowTest, SaveNamesFollowTheExtensionRule) {
    struct Case {
        const char* chosen;
        int filter;
        const char* written;
    } cases[] = {
        {"a", 1, "a.stm"}, {"b.txt", 1, "b.stm"}, {"c.bmp", 1, "c.bmp"},
        {"d", 2, "d.bmp"}, {"e.stm", 2, "e.stm"},  // the bitmap filter with ".stm" still writes a graph file
    };
    for (const auto& c : cases) {
        // A fresh drawn window for each case, so one case's saved state cannot carry into the
        // next; filter 2 is the bitmap filter, which gives d its .bmp.
        auto* w = timeWindow(twoSeries(11));
        ui.saveAnswers.push_back(FileChoice{path(c.chosen), c.filter});
        w->saveFileAs();
        EXPECT_EQ(w->pathname, path(c.written)) << c.chosen;
        EXPECT_TRUE(QFile::exists(path(c.written))) << c.chosen;
        // Only the graph file holds the graph: a bitmap leaves it unsaved.
        EXPECT_EQ(w->saved, QString(c.written).endsWith(".stm")) << c.chosen;
        EXPECT_EQ(w->graphmodified, !w->saved) << c.chosen;
    }
    // A bitmap save writes a real BMP file, whose bytes begin with BM.
    EXPECT_TRUE(bytes(path("d.bmp")).startsWith("BM"));
}

TEST_F(GraphWindowTest, PhaseGraphIsAGraphFileOnClosingButABitmapThroughSaveAs) {
    // A phase graph saved on closing becomes a graph file, while saveFileAs writes a bitmap and
    // swaps .stm for .bmp even under the graph filter.
    auto phase = [&] { return phaseWindow(test::phaseData(test::series(30, wave), test::series(30, ramp))); };
    auto* closing = phase();
    ui.questionAnswers.push_back(QMessageBox::Yes);
    ui.saveAnswers.push_back(FileChoice{path("p1.stm"), 1});
    EXPECT_TRUE(closing->FormCloseQuery());
    EXPECT_EQ(main.yesNoCancelQuestions, std::vector<QString>{"Save file?"});
    EXPECT_EQ(readGraphFile(path("p1.stm").toStdString()).data._phaseortime, "phase");

    auto* saving = phase();
    ui.saveAnswers.push_back(FileChoice{path("p2.stm"), 1});
    saving->saveFileAs();
    EXPECT_FALSE(QFile::exists(path("p2.stm")));
    EXPECT_TRUE(bytes(path("p2.bmp")).startsWith("BM"));
    EXPECT_EQ(saving->pathname, path("p2.bmp"));

    // That bitmap, when it exists, is asked about before it is replaced.
    ui.saveAnswers.push_back(FileChoice{path("p2.stm"), 1});
    ui.questionAnswers.push_back(QMessageBox::No);
    const QByteArray before = bytes(path("p2.bmp"));
    saving->saveFileAs();
    // Answering No to the overwrite question leaves the existing bitmap byte for byte and still
    // clears BFBusy.
    EXPECT_EQ(main.overwriteQuestions, std::vector<QString>{path("p2.bmp")});
    EXPECT_EQ(bytes(path("p2.bmp")), before);
    EXPECT_FALSE(main.storeData.BFBusy);
}

// Saving over an earlier graph file or picture, under every way of failing:
// "Error while saving file!", the earlier file byte for byte, the window
// still modified and no temporary file left.
TEST_F(GraphWindowTest, FailedSaveKeepsTheEarlierFile) {
    // Each pass starts from a window that counts as saved to the target, so save writes without
    // asking for a name; the expected message is the base text as f.message returns it for that
    // failure.
    auto* w = timeWindow(twoSeries(2000));  // beyond the size limit in both forms
    for (const char* name : {"g.stm", "g.bmp"}) {
        for (const auto how : test::kWriteFailures) {
            test::FailingWrite f(how, name, "the earlier file");
            w->pathname = QString::fromStdString(f.target);
            w->saved = true;
            w->graphmodified = true;
            ui.messages.clear();
            f.run([&] { w->save(); });
            EXPECT_EQ(ui.messages, std::vector<QString>{QString::fromStdString(f.message("Error while saving file!"))})
                << name << ", " << describe(how);
            EXPECT_EQ(f.contents(), how == test::WriteFailure::FileForFolder ? "" : "the earlier file")
                << name << ", " << describe(how);
            EXPECT_EQ(f.entries(), f.entriesBefore()) << name << ", " << describe(how);
            EXPECT_TRUE(w->graphmodified) << name << ", " << describe(how);
            EXPECT_FALSE(main.storeData.BFBusy) << name << ", " << describe(how);
        }
    }
}

TEST_F(GraphWindowTest, CloseQuestionKeepsTheWindowUnlessAnsweredOrSaved) {
    // A bitmap save leaves the graph unsaved, so closing asks: Cancel, or Yes followed by a
    // cancelled save dialog, keeps the window, and No closes it; three attempts ask three
    // questions.
    auto* w = timeWindow(twoSeries(11));
    ui.saveAnswers.push_back(FileChoice{path("pic"), 2});  // saved as a bitmap: still unsaved
    w->saveFileAs();
    ui.questionAnswers.push_back(QMessageBox::Cancel);
    EXPECT_FALSE(w->FormCloseQuery());
    ui.questionAnswers.push_back(QMessageBox::Yes);
    ui.saveAnswers.push_back(std::nullopt);  // the save dialog cancelled: the work stays
    EXPECT_FALSE(w->FormCloseQuery());
    ui.questionAnswers.push_back(QMessageBox::No);
    EXPECT_TRUE(w->FormCloseQuery());
    EXPECT_EQ(main.yesNoCancelQuestions.size(), 3u);

    // A save that fails on closing keeps the window.
    ui.questionAnswers.push_back(QMessageBox::Yes);
    ui.saveAnswers.push_back(FileChoice{path("no/such/folder/g.stm"), 1});
    EXPECT_FALSE(w->FormCloseQuery());
    EXPECT_EQ(ui.messages, std::vector<QString>{"Error while saving file!"});

    // Busy or in an analysis, the window does not close.
    w->graphmodified = false;
    main.storeData.BFBusy = true;
    EXPECT_FALSE(w->FormCloseQuery());
    main.storeData.BFBusy = false;
    main.storeData.sensisimulating = true;
    EXPECT_FALSE(w->FormCloseQuery());
    main.storeData.sensisimulating = false;
    EXPECT_TRUE(w->FormCloseQuery());
}

// saveFile asks for a name only before the first save, does nothing while unmodified, and then
// rewrites the same path with the current increments, here a horizontal 30, without a new dialog.
TEST_F(GraphWindowTest, SaveWritesTheFileItCameFrom) {
    auto* w = timeWindow(twoSeries(11));
    ui.saveAnswers.push_back(FileChoice{path("s.stm"), 1});
    w->saveFile();  // not saved yet: asks for a name
    ASSERT_TRUE(w->saved);
    w->saveFile();  // unmodified: nothing to do
    EXPECT_EQ(ui.saveRequests.size(), 1u);
    w->spinChanged(2, 30);
    w->graphmodified = true;
    w->saveFile();
    EXPECT_EQ(readGraphFile(path("s.stm").toStdString()).lastspinh, 30);
    EXPECT_EQ(ui.saveRequests.size(), 1u);
    EXPECT_FALSE(main.storeData.BFBusy);
}

TEST_F(GraphWindowTest, OpeningDamagedOrForeignFiles) {
    // Saving good.stm first gives a valid file to cut and a picture to compare against after the
    // failed open.
    auto* w = timeWindow(twoSeries(11));
    ui.saveAnswers.push_back(FileChoice{path("good.stm"), 1});
    w->saveFileAs();
    const QImage before = w->bitmap.bitmap;

    // Truncated: the message, the error flag, and the window keeps what it held.
    const QByteArray whole = bytes(path("good.stm"));
    QFile cut(path("cut.stm"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.left(whole.size() / 2));
    cut.close();
    w->open(path("cut.stm"));
    EXPECT_EQ(ui.messages, std::vector<QString>{"Error while opening file!"});
    EXPECT_TRUE(main.openError);
    EXPECT_EQ(w->pathname, path("good.stm"));
    EXPECT_EQ(w->bitmap.bitmap, before);
    EXPECT_FALSE(main.storeData.BFBusy);

    // A first string that names neither kind: a blank picture.
    stream::ValueWriter other;
    // The file holds only a first string naming neither kind, which opens as a blank 600 by 400
    // picture without error.
    other.writeString("other");
    writeBytes(path("other.stm"), other.bytes());
    ui.messages.clear();
    auto* b = newWindow("");
    b->open(path("other.stm"));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(main.openError);
    EXPECT_EQ(b->bitmap.bitmap.size(), QSize(600, 400));
    EXPECT_EQ(b->windowTitle(), "Graph Child Window - other.stm");

    // Not a picture at all.
    writeBytes(path("junk.bmp"), {1, 2, 3});
    // Bytes that are neither a graph file nor a picture report the open error and set openError
    // again.
    b->open(path("junk.bmp"));
    EXPECT_EQ(ui.messages, std::vector<QString>{"Error while opening file!"});
    EXPECT_TRUE(main.openError);
}

TEST_F(GraphWindowTest, BitmapFileAndPastedPictureArePlainPictures) {
    // A bitmap opened from disk is a plain picture: not resizable, with no graph kind, titled
    // Picture and tied to the bitmap open filter, while the window that drew it keeps the graph
    // filter.
    auto* w = timeWindow(twoSeries(11));
    ui.saveAnswers.push_back(FileChoice{path("pic.bmp"), 2});
    w->saveFileAs();

    auto* p = newWindow();
    p->open(path("pic.bmp"));
    EXPECT_EQ(p->childcanberesized, 0);
    EXPECT_TRUE(p->data._phaseortime.empty());
    EXPECT_EQ(p->bitmap.bitmap.size(), w->bitmap.bitmap.size());
    EXPECT_EQ(p->windowTitle(), "Picture - pic.bmp");
    EXPECT_EQ(main.buttons, "copy,paste");
    EXPECT_EQ(p->openFilterIndex(), platform::kTypeBitmap);
    EXPECT_EQ(w->openFilterIndex(), platform::kTypeGraph);
    // Spins, font and colour no longer redraw it.
    const QImage held = p->bitmap.bitmap;
    p->spinChanged(1, 100);
    p->applyFont(QFont(QStringLiteral("DejaVu Sans"), 20));
    p->applyColor(Qt::red);
    EXPECT_EQ(p->bitmap.bitmap, held);
}

TEST_F(GraphWindowTest, CopyAndPasteThroughTheClipboard) {
    // Paste with only text on the clipboard leaves the target's picture and resizability
    // unchanged.
    auto* w = timeWindow(twoSeries(11));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("only text"));
    auto* target = timeWindow(test::timeData({test::series(11, wave)}));
    const QImage held = target->bitmap.bitmap;
    target->paste();  // no bitmap on the clipboard: nothing happens
    EXPECT_EQ(target->bitmap.bitmap, held);
    EXPECT_EQ(target->childcanberesized, 1);

    w->copy();
    ASSERT_TRUE(clipboard->mimeData()->hasImage());
    EXPECT_EQ(clipboard->image().convertToFormat(QImage::Format_RGB32), w->bitmap.bitmap);
    main.storeData.sensisimulating = true;
    // With an image, paste replaces the picture, drops the graph data and marks the window
    // modified; it also ends a running analysis, clearing sensisimulating and setting sensicancel.
    target->paste();
    EXPECT_EQ(target->bitmap.bitmap, w->bitmap.bitmap);
    EXPECT_EQ(target->childcanberesized, 0);
    EXPECT_TRUE(target->data._timegrvalue.empty());
    EXPECT_EQ(target->windowTitle(), "Graph Child Window - Noname");
    EXPECT_TRUE(target->graphmodified);
    EXPECT_FALSE(target->saved);
    EXPECT_FALSE(main.storeData.sensisimulating);
    EXPECT_TRUE(graph::GraphCommands::of(main).analysis().sensicancel);
    EXPECT_EQ(main.buttons, "save,copy,paste");
    // The pasted picture no longer follows the size spins.
    target->spinChanged(1, 100);
    EXPECT_EQ(target->bitmap.bitmap, w->bitmap.bitmap);
    // Saved, it is a bitmap whatever the name, and counts as saved.
    ui.saveAnswers.push_back(FileChoice{path("pasted.stm"), 1});
    target->saveFileAs();
    EXPECT_EQ(target->pathname, path("pasted.bmp"));
    EXPECT_TRUE(target->saved);
    EXPECT_FALSE(target->graphmodified);
}

TEST_F(GraphWindowTest, SpinsFontAndColourRebuildTheDrawnGraph) {
    // Once saved, the window rebuilds its picture from the held data when a spin changes: width
    // grows by the horizontal increment and height by the vertical one, while the window stays
    // unmodified and the save button returns.
    auto* w = timeWindow(twoSeries(21));
    ui.saveAnswers.push_back(FileChoice{path("r.stm"), 1});
    w->saveFileAs();

    w->spinChanged(1, 100);
    w->spinChanged(2, 50);
    EXPECT_EQ(w->bitmap.bitmap.size(), QSize(290 + 50 + 600, 100 + 400));
    EXPECT_EQ(at(w->bitmap.bitmap, 50 + 310, 200), kBlack);  // the frame's right edge moved
    EXPECT_FALSE(w->graphmodified);  // a rebuild is no change of the content
    EXPECT_EQ(main.buttons, "save,copy,paste,spin1,spin2");
    EXPECT_TRUE(main.spinsEnabled);

    // Ignored while the window is activated or drawing.
    w->formactivating = true;
    w->spinChanged(1, 0);
    w->formactivating = false;
    w->painting = true;
    w->spinChanged(1, 0);
    w->painting = false;
    EXPECT_EQ(w->lastspinv, 100);

    // A font of 20 points spaces the legend 28 pixels apart.
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPointSize(20);
    w->applyFont(big);
    // Legend rows start 30 pixels down, so row 1 lands at 30 plus one 28-pixel step, and its x of
    // 390 shifts by the horizontal increment of 50.
    EXPECT_EQ(text(*w, "<1>e1: 0.000<->18.000")->topLeft, QPoint(50 + 390, 28 + 30));

    // The main window's pen colour draws the first curve.
    main.penColor = Qt::red;
    w->applyColor(Qt::red);
    EXPECT_EQ(text(*w, "<0>e0: 0.000<->20.000")->color, QColor(Qt::red));
    // Only the first series takes the pen colour; the second stays black.
    EXPECT_EQ(text(*w, "<1>e1: 0.000<->18.000")->color, QColor(Qt::black));
}

TEST_F(GraphWindowTest, PrintsThePicture) {
    auto* w = timeWindow(twoSeries(11));
    // The print answer names the output file; a PDF path gives bytes beginning %PDF, and a
    // cancelled print shows no message.
    ui.printAnswers.push_back(path("graph.pdf"));
    w->print2click();
    EXPECT_TRUE(bytes(path("graph.pdf")).startsWith("%PDF"));
    ui.printAnswers.push_back(std::nullopt);
    w->print2click();  // cancelled
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(GraphWindowTest, ClosingReleasesTheGraphAndEndsAnAnalysis) {
    // Closing an unmodified window asks nothing; the expired weak_ptr shows no owner of the series
    // remains, and closing sets sensicancel and clears the main window's buttons, panel 1 and
    // menu.
    auto* w = timeWindow(twoSeries(11));
    std::weak_ptr<engine::TRealArray> series = w->data._timegrvalue[0];
    GraphCommands::of(main).analysis().sensicancel = false;
    w->graphmodified = false;
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(series.expired());
    EXPECT_TRUE(GraphCommands::of(main).analysis().sensicancel);
    EXPECT_EQ(main.buttons, "");
    EXPECT_EQ(main.panels[1], "");
    EXPECT_EQ(main.menuAdjusts.back(), -1);
}

}  // namespace
}  // namespace quelta::graph
