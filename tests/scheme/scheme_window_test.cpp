// The scheme window driven as a user drives it: tool buttons, presses, drags
// and releases on its drawing (through its handlers and as Qt mouse events),
// saving, the close question, copying and printing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QImageReader>
#include <QScrollArea>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include <QLineEdit>

#include "scheme/model_export.h"
#include "scheme/scheme_run.h"
#include "engine/model_store.h"
#include "failing_write.h"
#include "scheme/gui/TDauVaoForm.h"
#include "scheme/scheme_file.h"
#include "scheme_window_fixture.h"

namespace quelta::scheme::test {
namespace {

using platform::FileChoice;

const QColor kRed(255, 0, 0);

// Element centres used below: far enough apart that outlines and labels never overlap.
constexpr QPoint kA(100, 100), kB(300, 100), kC(300, 250);

TEST_F(SchemeWindowTest, NewWindowShowsItsToolBarAndAnEmptyDrawing) {
    EXPECT_EQ(w->windowTitle(), "Quelta - Simulation Scheme Child Window - Noname");
    EXPECT_EQ(w->pathName(), "Noname");
    const std::vector<std::pair<QString, QString>> expected = {
        {"Statebutton", "State element"},
        {"VarButton", "Intermediate element"},
        {"ListFunction", "Listed element"},
        {"ConstButton", "Constant element"},
        {"XoaButton", "Delete"},
        {"Conection", "Link"},
        {"DiemNoiCuoiButton", "Link node showing switch"},
        {"SpeedButton3", "Change the size of link node"},
        {"SoThuTuButton1", "Element number showing switch"},
        {"ExportModel", "Export model from scheme to a text format model file"},
        {"SpeedButton1", "Check the completeness of the simulation scheme"},
        {"Runschema", "Run model from simulation scheme"},
        {"SpeedButton2", "Switch between element/variable name showing"},
        {"SpeedButton4", "Undo"},
    };
    std::vector<std::pair<QString, QString>> shown;
    for (QAction* a : w->toolbar1->actions())
        if (auto* b = qobject_cast<QToolButton*>(w->toolbar1->widgetForAction(a))) {
            shown.emplace_back(b->objectName(), b->toolTip());
            // Every button but eX shows its picture.
            EXPECT_EQ(b->icon().isNull(), b == w->ExportModel) << b->objectName().toStdString();
        }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(w->ExportModel->text(), "eX");
    EXPECT_TRUE(w->ExportModel->font().bold() && w->ExportModel->font().italic());
    EXPECT_FALSE(w->SpeedButton4->isEnabled());

    // Activation reports the window to the frame: no Save until something changes.
    EXPECT_EQ(main.menuAdjusts, std::vector<int>{0});
    EXPECT_EQ(main.buttons, "spin1,spin2,copy");
    EXPECT_EQ(w->PaintBox1->size(), w->BMP.size());
    EXPECT_EQ(main.panels[1], QStringLiteral("x:%1").arg(w->BMP.width()));
    EXPECT_EQ(main.panels[2], QStringLiteral("y:%1").arg(w->BMP.height()));
    EXPECT_EQ(w->BMP.pixelColor(10, 10), QColor(Qt::white));
    w->FormDeactivate();
    EXPECT_EQ(main.panels[1], "");
    EXPECT_EQ(main.panels[2], "");
}

// Insert mode lasts one press; the next press selects or deselects, and
// the mode buttons show the mode.
TEST_F(SchemeWindowTest, KindButtonsInsertOneElementPerPress) {
    w->StatebuttonClick();
    EXPECT_TRUE(w->Statebutton->isChecked());
    w->VarButtonClick();
    EXPECT_FALSE(w->Statebutton->isChecked());
    EXPECT_TRUE(w->VarButton->isChecked());
    click(kA.x(), kA.y());
    ASSERT_EQ(s().Elements.size(), 1u);
    EXPECT_EQ(s().Elements[0].VarKind, "var___");
    EXPECT_EQ(s().Elements[0].Name, "Element 0");
    EXPECT_FALSE(w->VarButton->isChecked());
    EXPECT_EQ(s().Selected, 0);
    EXPECT_EQ(main.buttons, "spin1,spin2,copy,save");
    // The rhombus's left corner, red, on the shown drawing.
    EXPECT_EQ(shownPixel(kA.x() - 20, kA.y()), kRed);

    click(kB.x(), kB.y());  // empty space: nothing inserted, deselected
    EXPECT_EQ(s().Elements.size(), 1u);
    EXPECT_EQ(s().Selected, -1);
    click(kA.x(), kA.y());
    EXPECT_EQ(s().Selected, 0);

    for (auto button : {&TSchemaWindow::StatebuttonClick, &TSchemaWindow::ListFunctionClick,
                        &TSchemaWindow::ConstButtonClick})
        insert(button, kB.x(), kB.y() + 150 * static_cast<int>(s().Elements.size() - 1));
    std::vector<std::string> kinds;
    for (const auto& e : s().Elements) kinds.push_back(e.VarKind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"var___", "state_", "listf_", "const_"}));
}

// The window as Qt delivers a user's mouse: press, drag with the button held, release.
TEST_F(SchemeWindowTest, QtMouseEventsPlaceAndMoveElements) {
    QTest::mouseClick(w->Statebutton, Qt::LeftButton);
    QTest::mouseClick(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, kA);
    ASSERT_EQ(s().Elements.size(), 1u);
    EXPECT_EQ(s().Elements[0].CenterX, kA.x());

    QTest::mousePress(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, kA);
    QTest::mouseMove(w->PaintBox1, kA + QPoint(30, 10));
    QTest::mouseMove(w->PaintBox1, kA + QPoint(60, 20));
    // While dragging only the dotted outline moves; the drawing stays.
    EXPECT_EQ(s().Elements[0].CenterX, kA.x());
    EXPECT_NE(w->shownImage(), w->BMP);
    QTest::mouseRelease(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, kA + QPoint(60, 20));
    EXPECT_EQ(s().Elements[0].CenterX, kA.x() + 60);
    EXPECT_EQ(s().Elements[0].CenterY, kA.y() + 20);
    EXPECT_EQ(w->shownImage(), w->BMP);
}

TEST_F(SchemeWindowTest, MovingAnElementTakesItsLinksAlong) {
    insert(&TSchemaWindow::StatebuttonClick, kA.x(), kA.y());
    insert(&TSchemaWindow::VarButtonClick, kB.x(), kB.y());
    drawLink(kA, kB - QPoint(10, 0));
    ASSERT_EQ(s().Conections.size(), 1u);
    const TConection before = s().Conections[0];
    EXPECT_EQ(before.FromE, 0);
    EXPECT_EQ(before.ToE, 1);
    EXPECT_EQ(before.BeginX, kA.x() + 20);  // the begin node where the pointer left the square
    EXPECT_EQ(before.EndX, kB.x() - 20);    // the end node on the rhombus's left corner
    EXPECT_FALSE(w->Conection->isChecked());  // link mode ends with the release

    drag(kA, kA + QPoint(0, 40));
    const TConection& moved = s().Conections[0];
    EXPECT_EQ(moved.FromCenterY, before.FromCenterY + 40);
    EXPECT_EQ(moved.BeginY, before.BeginY + 40);
    EXPECT_EQ(moved.EndY, before.EndY);  // the other end stays on the unmoved element
    drag(kB, kB + QPoint(-30, 0));
    EXPECT_EQ(s().Conections[0].EndX, before.EndX - 30);
    EXPECT_EQ(s().Elements[0].InVar.size() + s().Elements[1].InVar.size(), 1u);
}

// Each refused link shows its one message and leaves no trace; a press in
// the source that ends on no element links nothing.
TEST_F(SchemeWindowTest, LinksTheRulesRefuse) {
    const auto st = insert(&TSchemaWindow::StatebuttonClick, kA.x(), kA.y());
    const auto a = insert(&TSchemaWindow::VarButtonClick, kB.x(), kB.y());
    const auto b = insert(&TSchemaWindow::VarButtonClick, kC.x(), kC.y());
    const auto k = insert(&TSchemaWindow::ConstButtonClick, 100, 250);
    const auto lf = insert(&TSchemaWindow::ListFunctionClick, 100, 400);
    auto centre = [&](std::int32_t i) { return QPoint(s().Elements[i].CenterX, s().Elements[i].CenterY); };
    auto onto = [&](std::int32_t from, std::int32_t to) {
        const QPoint c = centre(to), d = centre(from) - c;
        return c + QPoint(d.x() > 0 ? 10 : d.x() < 0 ? -10 : 0, d.y() > 0 ? 10 : d.y() < 0 ? -10 : 0);
    };
    drawLink(centre(a), onto(a, b));
    ASSERT_EQ(s().Conections.size(), 1u);

    struct Case {
        std::int32_t from, to;
        const char* message;  // nullptr: the link is made
        bool edited;          // the link was entered, so the scheme is no longer checked
    } cases[] = {
        {st, k, "Can not influence a constant element", true},
        {a, lf, "Can not influence a listed element", true},
        {a, b, "Link already exists!", false},
        {b, a, "Circular influence!", true},
        {b, st, nullptr, true},
        {st, a, nullptr, true},  // the circle a -> b -> st -> a passes a state element
    };
    for (const auto& c : cases) {
        ui.messages.clear();
        const auto links = s().Conections.size();
        s().SchemaGood = true;
        drawLink(centre(c.from), onto(c.from, c.to));
        if (c.message) {
            EXPECT_EQ(ui.messages, std::vector<QString>{c.message}) << c.from << "->" << c.to;
            EXPECT_EQ(s().Conections.size(), links);
        } else {
            EXPECT_TRUE(ui.messages.empty()) << quelta::test::joined(ui.messages);
            EXPECT_EQ(s().Conections.size(), links + 1);
        }
        EXPECT_EQ(s().SchemaGood, !c.edited);
    }

    // Back onto its own source, and onto empty space: nothing, and no message.
    ui.messages.clear();
    const auto links = s().Conections.size();
    drawLink(centre(a), centre(a) + QPoint(10, 0));
    drawLink(centre(a), centre(a) + QPoint(0, 80));
    EXPECT_EQ(s().Conections.size(), links);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SchemeWindowTest, ShiftDragMovesTheWholeScheme) {
    insert(&TSchemaWindow::StatebuttonClick, kA.x(), kA.y());
    insert(&TSchemaWindow::VarButtonClick, kB.x(), kB.y());
    drawLink(kA, kB - QPoint(10, 0));
    const Scheme before = s();
    s().Modified = false;

    // Green pixels near the drag line from (400, 300) to (440, 320).
    auto greenOnLine = [&](const QImage& img) {
        int n = 0;
        for (int x = 400; x <= 440; ++x)
            for (int dy = -2; dy <= 2; ++dy) n += img.pixelColor(x, 300 + (x - 400) / 2 + dy) == QColor(0, 128, 0);
        return n;
    };
    w->PaintBox1MouseDown(400, 300, true);
    w->PaintBox1MouseMove(440, 320, true);
    // The drag line in green on the shown copy; the drawing itself unchanged.
    EXPECT_GT(greenOnLine(w->shownImage()), 10);
    EXPECT_EQ(greenOnLine(w->BMP), 0);
    w->PaintBox1MouseUp(450, 330, true);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(s().Elements[i].CenterX, before.Elements[i].CenterX + 50);
        EXPECT_EQ(s().Elements[i].CenterY, before.Elements[i].CenterY + 30);
    }
    const TConection &c = s().Conections[0], &c0 = before.Conections[0];
    EXPECT_EQ(QList<int>({c.FromCenterX, c.BeginX, c.EndX, c.FromCenterY, c.BeginY, c.EndY}),
              QList<int>({c0.FromCenterX + 50, c0.BeginX + 50, c0.EndX + 50, c0.FromCenterY + 30, c0.BeginY + 30,
                          c0.EndY + 30}));
    EXPECT_TRUE(s().Modified);
    EXPECT_EQ(greenOnLine(w->shownImage()), 0);
}

// The label follows the pointer until it would pass 50 pixels right of the
// centre (or the other limits), then waits there until the pointer comes back.
TEST_F(SchemeWindowTest, LabelDragStopsAtItsLimits) {
    insert(&TSchemaWindow::StatebuttonClick, kB.x(), kB.y());
    const TElement& e = s().Elements[0];
    const QPoint label(kB.x() + e.nameDX + 5, kB.y() + e.nameDY + 5);  // inside the label box
    w->PaintBox1MouseDown(label.x(), label.y(), false);
    w->PaintBox1MouseMove(label.x() + 60, label.y(), false);
    EXPECT_EQ(e.nameDX, 40);
    w->PaintBox1MouseMove(label.x() + 80, label.y(), false);  // 60 would pass 50: stays
    EXPECT_EQ(e.nameDX, 40);
    w->PaintBox1MouseMove(label.x() + 70, label.y(), false);  // 10 on from the last accepted point
    EXPECT_EQ(e.nameDX, 50);
    w->PaintBox1MouseMove(label.x() + 40, label.y(), false);  // moving back brings it along
    EXPECT_EQ(e.nameDX, 20);
    w->PaintBox1MouseMove(label.x() + 40, label.y() + 200, false);  // far below: y stays
    EXPECT_EQ(e.nameDY, 20);
    w->PaintBox1MouseMove(label.x() + 40, label.y() - 90, false);  // -70 passes -60: stays
    EXPECT_EQ(e.nameDY, 20);
    w->PaintBox1MouseMove(label.x() + 40, label.y() - 70, false);
    EXPECT_EQ(e.nameDY, -50);
    w->PaintBox1MouseUp(label.x() + 40, label.y() - 70, false);
    EXPECT_EQ(e.nameDX, 20);
    EXPECT_EQ(e.nameDY, -50);
    EXPECT_EQ(e.CenterX, kB.x());  // the element itself stays
    EXPECT_EQ(w->editor.iname, -1);
}

TEST_F(SchemeWindowTest, DeleteAndUndo) {
    const auto st = insert(&TSchemaWindow::StatebuttonClick, kA.x(), kA.y());
    const auto a = insert(&TSchemaWindow::VarButtonClick, kB.x(), kB.y());
    const auto b = insert(&TSchemaWindow::VarButtonClick, kC.x(), kC.y());
    drawLink(kB, kC - QPoint(0, 10));
    drawLink(kC, kA + QPoint(10, 10));
    ASSERT_EQ(s().Conections.size(), 2u);
    (void)st, (void)b;
    const Scheme before = s();

    // Delete mode lasts one deletion; the element takes its links along.
    w->XoaButtonClick();
    EXPECT_TRUE(w->XoaButton->isChecked());
    click(kB.x(), kB.y());
    EXPECT_FALSE(w->XoaButton->isChecked());
    ASSERT_EQ(s().Elements.size(), 2u);
    EXPECT_EQ(s().Conections.size(), 1u);
    EXPECT_EQ(s().Conections[0].FromE, a);  // element 2 is now element 1
    EXPECT_EQ(s().Conections[0].ToE, 0);
    EXPECT_TRUE(w->SpeedButton4->isEnabled());
    // The same press moved nothing else.
    EXPECT_EQ(s().Elements[1].CenterX, kC.x());

    w->SpeedButton4Click();
    EXPECT_EQ(s().Elements, before.Elements);
    EXPECT_EQ(s().Conections, before.Conections);
    EXPECT_TRUE(s().Modified);
    EXPECT_TRUE(w->SpeedButton4->isEnabled());
    w->SpeedButton4Click();
    EXPECT_EQ(s().Elements.size(), 2u);

    // A link picked by its begin node can be undone; by its end node it cannot.
    w->SpeedButton4Click();
    const TConection link = s().Conections[0];
    const auto copy = s().UndoConections;
    w->XoaButtonClick();
    click(link.EndX, link.EndY);
    EXPECT_EQ(s().Conections.size(), 1u);
    EXPECT_EQ(s().UndoConections, copy);

    w->XoaButtonClick();
    click(s().Conections[0].BeginX, s().Conections[0].BeginY);
    EXPECT_TRUE(s().Conections.empty());
    w->SpeedButton4Click();
    EXPECT_EQ(s().Conections.size(), 1u);

    // Deleting everything: the press after it still works, and a new element is "Element 0".
    for (int i = 0; i < 3; ++i) {
        w->XoaButtonClick();
        click(s().Elements[0].CenterX, s().Elements[0].CenterY);
    }
    EXPECT_TRUE(s().Elements.empty());
    EXPECT_EQ(w->editor.mouse_move_up, 0);
    insert(&TSchemaWindow::ConstButtonClick, kA.x(), kA.y());
    EXPECT_EQ(s().Elements[0].Name, "Element 0");
    drag(kA, kA + QPoint(20, 0));
    EXPECT_EQ(s().Elements[0].CenterX, kA.x() + 20);
}

TEST_F(SchemeWindowTest, SwitchesRedrawAndMarkTheSchemeModified) {
    insert(&TSchemaWindow::StatebuttonClick, kA.x(), kA.y());
    insert(&TSchemaWindow::VarButtonClick, kB.x(), kB.y());
    drawLink(kA, kB - QPoint(10, 0));
    s().Modified = false;
    const TConection c = s().Conections[0];
    // The top of a node circle of radius 5.
    auto top5 = [&](int x, int y) { return w->BMP.pixelColor(x, y - 5); };

    EXPECT_EQ(top5(c.BeginX, c.BeginY), QColor(Qt::white));
    w->SpeedButton3Click();  // node radius 3 -> 5
    EXPECT_EQ(s().CrD, 5);
    EXPECT_EQ(top5(c.BeginX, c.BeginY), QColor(0, 0, 255));
    EXPECT_TRUE(s().Modified);
    EXPECT_EQ(main.buttons, "spin1,spin2,copy,save");
    EXPECT_EQ(top5(c.EndX, c.EndY), QColor(Qt::white));
    w->DiemNoiCuoiButtonClick();  // end nodes shown, in red
    EXPECT_TRUE(s().DiemNoiCuoi);
    EXPECT_EQ(top5(c.EndX, c.EndY), kRed);
    w->SoThuTuButton1Click();
    EXPECT_TRUE(s().Sothutu);
    w->SpeedButton2Click();
    EXPECT_TRUE(s().tenbien);

    // A busy program refuses the tool bar, but not Undo.
    main.storeData.SFBusy = true;
    w->SpeedButton3Click();
    w->StatebuttonClick();
    EXPECT_EQ(s().CrD, 5);
    EXPECT_FALSE(w->Statebutton->isChecked());
    EXPECT_EQ(main.readyRefusals, 2);
    main.storeData.SFBusy = false;

    // While a graph is drawn, presses on the drawing are ignored.
    w->StatebuttonClick();
    main.storeData.BFBusy = true;
    click(kC.x(), kC.y());
    EXPECT_EQ(s().Elements.size(), 2u);
    main.storeData.BFBusy = false;
    click(kC.x(), kC.y());
    EXPECT_EQ(s().Elements.size(), 3u);
}

// The double-click opens the element's dialog; the press Qt delivers with it
// is swallowed. The export and run buttons reach the export and the run, which
// refuse a scheme not yet checked.
TEST_F(SchemeWindowTest, DoubleClickOpensTheDialogAndTheExportAndRunButtonsTheirCommands) {
    insert(&TSchemaWindow::StatebuttonClick, kA.x(), kA.y());
    ui.dialogAnswers.push_back(platform::ScriptedPlatform::fillThenClick<TstateForm>(
        [](TstateForm& d) { d.TenYeuTo->setText("Birth"); }, QStringLiteral("Close")));

    // As the window system delivers a double-click: press, release, double-click, release.
    auto doubleClick = [&](QPoint p) {
        QTest::mouseClick(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseDClick(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(w->PaintBox1, Qt::LeftButton, Qt::NoModifier, p);
    };
    doubleClick(kA);
    EXPECT_EQ(ui.dialogsShown, std::vector<QString>{"TstateForm"});
    EXPECT_EQ(s().Elements[0].Name, "Birth");
    EXPECT_TRUE(w->editor.afterDbClick == false);  // the press that came with it was swallowed
    EXPECT_EQ(s().Selected, 0);
    doubleClick(kB);  // empty space: no dialog
    EXPECT_EQ(ui.dialogsShown.size(), 1u);

    QTest::mouseClick(w->ExportModel, Qt::LeftButton);
    QTest::mouseClick(w->Runschema, Qt::LeftButton);
    EXPECT_EQ(ui.messages, (std::vector<QString>{QString::fromLatin1(kSchemeNotCompleted),
                                                 QString::fromLatin1(kSchemeNotComplete)}));
}

TEST_F(SchemeWindowTest, CompletenessCheckOpensItsOwnResultWindow) {
    w->SpeedButton1Click();
    TDauVaoForm* first = w->lastCheckWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Quelta - Results of simulation scheme checking");
    EXPECT_EQ(first->lines(), QStringList{"Did not find mistakes in simulation scheme"});
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->size(), QSize(509, 105));
    EXPECT_TRUE(s().SchemaGood);

    insert(&TSchemaWindow::VarButtonClick, kA.x(), kA.y());
    w->SpeedButton1Click();
    TDauVaoForm* second = w->lastCheckWindow();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->lines(), QStringList{"Element \"Element 0\" does not have a link"});
    EXPECT_FALSE(s().SchemaGood);
    EXPECT_TRUE(first->isVisible());  // earlier results stay open

    // Closing frees it; the scheme window takes the rest with it.
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->findChildren<TDauVaoForm*>().size(), 1);

    main.storeData.RFBusy = true;
    w->SpeedButton1Click();
    EXPECT_EQ(w->lastCheckWindow(), second);
}

// ---------------------------------------------------------------- files

// A small scheme: a state element and a constant.
void buildSmallScheme(TSchemaWindow* w) {
    w->StatebuttonClick();
    w->PaintBox1MouseDown(kA.x(), kA.y(), false);
    w->PaintBox1MouseUp(kA.x(), kA.y(), false);
    w->ConstButtonClick();
    w->PaintBox1MouseDown(kB.x(), kB.y(), false);
    w->PaintBox1MouseUp(kB.x(), kB.y(), false);
}

struct SaveAsCase {
    const char* typed;
    int filterIndex;
    const char* written;  // the file that appears
    bool scheme;          // a scheme file, else a picture
};

TEST_F(SchemeWindowTest, SaveAsForcesTheExtension) {
    buildSmallScheme(w);
    const SaveAsCase cases[] = {
        {"plain", 1, "plain.vec", true},     {"picture", 2, "picture.bmp", false},
        {"kept.vec", 2, "kept.vec", true},   {"notes.txt", 1, "notes.vec", true},
        {"Shot.BMP", 1, "Shot.bmp", false},  {"model.ptm", 3, "model.vec", true},
        {"a.b.Vec", 4, "a.b.vec", true},     {"pic.png", 2, "pic.bmp", false},
    };
    for (const auto& c : cases) {
        const QString before = w->pathName();
        ui.saveAnswers.push_back(FileChoice{path(c.typed), c.filterIndex});
        s().Modified = true;
        w->Luvotp1Click();
        const QString written = path(c.written);
        ASSERT_TRUE(QFileInfo::exists(written)) << c.typed;
        if (c.scheme) {
            Scheme back;
            EXPECT_TRUE(back.open(written.toStdString(), {}).ok) << c.typed;
            EXPECT_EQ(back.Elements, s().Elements);
            EXPECT_EQ(w->pathName(), written);
            EXPECT_EQ(w->windowTitle(), "Quelta - Simulation Scheme Child Window - " + QFileInfo(written).fileName());
            EXPECT_FALSE(s().Modified);
            EXPECT_TRUE(s().saved);
        } else {
            // The picture of the whole drawing; the scheme keeps its own name and state.
            QImageReader reader(written);
            EXPECT_EQ(reader.format(), "bmp");
            const QImage picture = reader.read();
            EXPECT_EQ(picture.size(), w->BMP.size());
            EXPECT_EQ(picture.pixelColor(kA.x() - 20, kA.y()), kRed);
            EXPECT_EQ(w->pathName(), before);
            EXPECT_TRUE(s().Modified);
        }
    }
    EXPECT_EQ(ui.saveRequests.front().title, "Save file");
    EXPECT_EQ(platform::selectedFilter(ui.saveRequests.front()), "Quelta simulation diagram (*.vec)");
    EXPECT_EQ(ui.saveRequests.front().filters, TSchemaWindow::saveFilters() << QStringLiteral("XMILE model (*.xmile)"));
    EXPECT_EQ(ui.saveRequests.front().fileName, "Noname");
    EXPECT_EQ(ui.saveRequests.back().fileName, path("a.b.vec"));  // the scheme's file, not the last picture
    EXPECT_EQ(main.progressCalls, static_cast<int>(std::size(cases)));
    EXPECT_TRUE(main.overwriteQuestions.empty());

    // A later Save writes the scheme to its own file, never into a picture.
    ui.saveAnswers.push_back(FileChoice{path("later"), 2});
    w->Luvotp1Click();
    s().Elements[0].Name = "changed";
    s().Modified = true;
    w->Lutp1Click();
    Scheme back;
    ASSERT_TRUE(back.open(path("a.b.vec").toStdString(), {}).ok);
    EXPECT_EQ(back.Elements[0].Name, "changed");
    EXPECT_EQ(w->windowTitle(), "Quelta - Simulation Scheme - a.b.vec");
    EXPECT_TRUE(QImageReader(path("later.bmp")).canRead());
}

TEST_F(SchemeWindowTest, AnExistingFileIsOverwrittenOnlyAfterCo) {
    buildSmallScheme(w);
    writeFile(path("old.vec"), "keep me");
    writeFile(path("old.bmp"), "keep me too");

    for (const char* name : {"old.vec", "old.bmp"}) {
        ui.saveAnswers.push_back(FileChoice{path(name), 1});
        ui.questionAnswers.push_back(QMessageBox::No);  // "Không"
        w->Luvotp1Click();
        EXPECT_EQ(main.overwriteQuestions.back(), path(name));
        EXPECT_EQ(fileBytes(path(name)).left(7), "keep me");
        EXPECT_EQ(w->pathName(), "Noname");
        EXPECT_TRUE(s().Modified);
    }

    ui.saveAnswers.push_back(FileChoice{path("old.vec"), 1});
    ui.questionAnswers.push_back(QMessageBox::Ok);  // "Có"
    w->Luvotp1Click();
    Scheme back;
    EXPECT_TRUE(back.open(path("old.vec").toStdString(), {}).ok);
    EXPECT_EQ(back.Elements.size(), 2u);
    EXPECT_EQ(w->pathName(), path("old.vec"));
}

// Saving over an earlier scheme file or picture, under every way of failing:
// the file-creation message, the earlier file byte for byte, the scheme
// still modified and no temporary file left.
TEST_F(SchemeWindowTest, FailedSaveKeepsTheEarlierFile) {
    buildSmallScheme(w);
    for (int i = 0; i < 800; ++i) s().InsertElement(kConstKind, 10 * i, 400);  // beyond the size limit
    for (const char* name : {"old.vec", "old.bmp"}) {
        for (const auto how : quelta::test::kWriteFailures) {
            quelta::test::FailingWrite f(how, name, "the earlier file");
            const QString target = QString::fromStdString(f.target);
            s().Modified = true;
            ui.messages.clear();
            ui.saveAnswers.push_back(FileChoice{target, 1});
            if (how != quelta::test::WriteFailure::FileForFolder) ui.questionAnswers.push_back(QMessageBox::Ok);
            f.run([&] { w->Luvotp1Click(); });
            EXPECT_EQ(ui.messages, std::vector<QString>{QString::fromStdString(
                                       f.message("Cannot create file \"" + f.target + "\"."))})
                << name << ", " << describe(how);
            EXPECT_EQ(f.contents(), how == quelta::test::WriteFailure::FileForFolder ? "" : "the earlier file")
                << name << ", " << describe(how);
            EXPECT_EQ(f.entries(), f.entriesBefore()) << name << ", " << describe(how);
            EXPECT_TRUE(s().Modified) << name << ", " << describe(how);
        }
    }
    EXPECT_TRUE(ui.allAnswersUsed());
}

TEST_F(SchemeWindowTest, SaveWritesOnlyWhatChanged) {
    w->Luvotp1Click();  // an empty scheme is not saved
    w->Lutp1Click();
    EXPECT_TRUE(ui.saveRequests.empty());

    buildSmallScheme(w);
    ui.saveAnswers.push_back(std::nullopt);
    w->Lutp1Click();  // never saved: Save as, cancelled
    EXPECT_EQ(ui.saveRequests.size(), 1u);
    EXPECT_TRUE(s().Modified);

    ui.saveAnswers.push_back(FileChoice{path("s"), 1});
    w->Lutp1Click();
    EXPECT_EQ(main.buttons, "spin1,spin2,copy");
    const QByteArray first = fileBytes(path("s.vec"));
    w->Lutp1Click();  // unchanged: nothing happens
    EXPECT_EQ(main.progressCalls, 1);

    drag(kA, kA + QPoint(10, 10));
    EXPECT_EQ(main.buttons, "spin1,spin2,copy,save");
    w->Lutp1Click();
    EXPECT_EQ(ui.saveRequests.size(), 2u);  // written to its file without asking
    EXPECT_NE(fileBytes(path("s.vec")), first);
    EXPECT_EQ(w->windowTitle(), "Quelta - Simulation Scheme - s.vec");
    EXPECT_FALSE(s().Modified);

    // A scheme file that cannot be written: the message, the scheme stays modified.
    drag(kA, kA + QPoint(10, 10));
    s().PathName = path("missing/folder/s.vec").toStdString();
    w->Lutp1Click();
    EXPECT_EQ(ui.messages, std::vector<QString>{QString::fromStdString(cannotCreateMessage(s().PathName))});
    EXPECT_TRUE(s().Modified);
}

// The close question, path by path.
TEST_F(SchemeWindowTest, CloseQuestionPaths) {
    EXPECT_TRUE(w->FormCloseQuery());  // unchanged: no question
    buildSmallScheme(w);

    struct Step {
        const char* what;
        std::optional<QMessageBox::StandardButton> answer;  // to "Save File?"
        std::optional<std::optional<FileChoice>> dialog;    // the save dialog's answer
        std::optional<QMessageBox::StandardButton> overwrite;
        bool closes;
        const char* written;  // file expected afterwards, or nullptr
    } steps[] = {
        {"Cancel keeps the window", QMessageBox::Cancel, {}, {}, false, nullptr},
        {"No closes without saving", QMessageBox::No, {}, {}, true, nullptr},
        {"Yes, dialog cancelled: closes unsaved", QMessageBox::Yes, std::optional<FileChoice>{}, {}, true, nullptr},
        {"Yes, existing file, Không: stays", QMessageBox::Yes, FileChoice{path("taken"), 1}, QMessageBox::No, false,
         nullptr},
        {"Yes, a new name: saved and closes", QMessageBox::Yes, FileChoice{path("closed.txt"), 1}, {}, true,
         "closed.vec"},
    };
    writeFile(path("taken.vec"), "taken");
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        s().Modified = true;
        ui.questions.clear();
        if (st.answer) ui.questionAnswers.push_back(*st.answer);
        if (st.dialog) ui.saveAnswers.push_back(*st.dialog);
        if (st.overwrite) ui.questionAnswers.push_back(*st.overwrite);
        EXPECT_EQ(w->FormCloseQuery(), st.closes);
        EXPECT_EQ(main.yesNoCancelQuestions.back(), "Save File?");
        if (st.dialog) {
            EXPECT_EQ(ui.saveRequests.back().title, "Save File");
            EXPECT_EQ(platform::selectedFilter(ui.saveRequests.back()), "Quelta simulation diagram (*.vec)");
        }
        if (st.written) {
            EXPECT_TRUE(QFileInfo::exists(path(st.written)));
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Quelta - Simulation Scheme Child Window - ") + st.written);
        }
        EXPECT_EQ(fileBytes(path("taken.vec")), "taken");
    }
    EXPECT_TRUE(ui.allAnswersUsed());

    // Saved before: Yes writes to its file without a dialog.
    s().Modified = true;
    ui.questionAnswers.push_back(QMessageBox::Yes);
    const auto dialogs = ui.saveRequests.size();
    EXPECT_TRUE(w->FormCloseQuery());
    EXPECT_EQ(ui.saveRequests.size(), dialogs);
    EXPECT_FALSE(s().Modified);

    // A save that fails keeps the window, so the work is not lost.
    s().Modified = true;
    s().PathName = path("missing/folder/x.vec").toStdString();
    ui.questionAnswers.push_back(QMessageBox::Yes);
    EXPECT_FALSE(w->FormCloseQuery());
    EXPECT_EQ(ui.messages.size(), 1u);

    // A busy program keeps the window without asking.
    main.storeData.RFBusy = true;
    const auto asked = main.yesNoCancelQuestions.size();
    EXPECT_FALSE(w->FormCloseQuery());
    EXPECT_EQ(main.yesNoCancelQuestions.size(), asked);
    main.storeData.RFBusy = false;

    // Emptied by deleting everything: closes without the question.
    while (!s().Elements.empty()) {
        w->XoaButtonClick();
        click(s().Elements[0].CenterX, s().Elements[0].CenterY);
    }
    EXPECT_TRUE(s().Modified);
    EXPECT_TRUE(w->FormCloseQuery());
    EXPECT_EQ(main.yesNoCancelQuestions.size(), asked);

    w->FormClose();
    EXPECT_EQ(main.menuAdjusts.back(), -1);
    EXPECT_EQ(main.buttons, "");
}

TEST_F(SchemeWindowTest, OpenReadsTheSchemeAndReportsADamagedFile) {
    buildSmallScheme(w);
    ui.saveAnswers.push_back(FileChoice{path("good.vec"), 1});
    w->Luvotp1Click();
    const std::vector<TElement> saved = s().Elements;
    QByteArray bytes = fileBytes(path("good.vec"));
    writeFile(path("cut.vec"), bytes.left(bytes.size() - 5));

    // A window that holds an undo copy.
    TSchemaWindow other(main);
    other.FormCreate();
    other.StatebuttonClick();
    other.PaintBox1MouseDown(50, 50, false);
    other.XoaButtonClick();
    other.PaintBox1MouseDown(50, 50, false);
    ASSERT_TRUE(other.SpeedButton4->isEnabled());
    other.openFile(path("good.vec"));
    EXPECT_EQ(other.scheme.Elements, saved);
    EXPECT_EQ(other.windowTitle(), "Quelta - Simulation Scheme - good.vec");
    EXPECT_FALSE(other.scheme.Modified);
    EXPECT_TRUE(other.scheme.saved);
    EXPECT_FALSE(other.SpeedButton4->isEnabled());
    EXPECT_EQ(other.BMP.pixelColor(kA.x() - 20, kA.y()), kRed);  // drawn at once
    // Its last element was deleted before; the opened ones move all the same.
    other.PaintBox1MouseDown(kA.x(), kA.y(), false);
    other.PaintBox1MouseMove(kA.x() + 10, kA.y(), false);
    other.PaintBox1MouseUp(kA.x() + 10, kA.y(), false);
    EXPECT_EQ(other.scheme.Elements[0].CenterX, kA.x() + 10);

    // A damaged file leaves the window as it was, tied to its own file.
    main.openError = false;
    other.openFile(path("cut.vec"));
    EXPECT_EQ(ui.messages, std::vector<QString>{"Error while opening file!"});
    EXPECT_TRUE(main.openError);
    EXPECT_EQ(other.windowTitle(), "Quelta - Simulation Scheme - good.vec");
    EXPECT_EQ(other.pathName(), path("good.vec"));
    EXPECT_EQ(other.scheme.Elements.size(), saved.size());
    EXPECT_EQ(other.BMP.pixelColor(kA.x() - 10, kA.y()), kRed);
}

// A large scheme is read while the window goes on handling its events: the
// status bar shows how far the read has come, commands meet the busy check,
// and once read the scheme is drawn, the elements off the surface skipped.
TEST_F(SchemeWindowTest, LargeSchemeOpensWhileTheWindowGoesOn) {
    Scheme big;
    const int count = 200'000;
    big.Elements.resize(count);
    for (int i = 0; i < count; ++i) {
        TElement& e = big.Elements[static_cast<std::size_t>(i)];
        e.Name = "c" + std::to_string(i);
        e.VarName = e.Name;
        e.VarKind = kConstKind;
        e.InitialValue = e.Equation = "1";
        e.CenterX = 40 + 60 * (i % 400);
        e.CenterY = 40 + 60 * (i / 400);
        e.nameDX = -20;
        e.nameDY = 20;
    }
    const auto bytes = encodeScheme(big, {});
    writeFile(path("big.vec"),
              QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));

    int ticks = 0;
    bool busySeen = false;
    QStringList progress;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        busySeen = busySeen || main.storeData.RFBusy;
        const QString text = main.statusText(platform::kOperationPanel);
        if (progress.isEmpty() || progress.back() != text) progress << text;
    });
    timer.start(1);
    w->openFile(path("big.vec"));
    timer.stop();
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(busySeen);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(progress.front().startsWith("Opening file...")) << progress.join('|').toStdString();
    EXPECT_EQ(main.statusText(platform::kOperationPanel), "");
    EXPECT_FALSE(main.storeData.RFBusy);
    ASSERT_EQ(s().Elements.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(w->windowTitle(), "Quelta - Simulation Scheme - big.vec");
    EXPECT_EQ(w->BMP.pixelColor(20, 40), kRed);  // the first element's outline
}

// An element is skipped only when nothing of it would show: one far off the
// surface whose label lies on it still draws the label.
TEST_F(SchemeWindowTest, DrawingSkipsOnlyWhatCannotShow) {
    const int far = w->BMP.width() + 5000;
    for (const int x : {100, far, far}) s().InsertElement(kConstKind, x, 100);
    s().Elements[1].Name = "gone";
    s().Elements[2].Name = "label";
    s().Elements[2].nameDX = -far + 200;
    w->PaintBox1Paint();
    const QImage alone = [&] {
        Scheme one;
        one.Elements = {s().Elements[0]};
        one.Selected = s().Selected;
        return renderScheme(one, w->BMP.size(), w->style());
    }();
    bool labelDrawn = false;
    for (int y = 110; y < 140 && !labelDrawn; ++y)
        for (int x = 200; x < 260 && !labelDrawn; ++x) labelDrawn = w->BMP.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(labelDrawn);
    EXPECT_EQ(w->BMP.copy(0, 0, 190, w->BMP.height()), alone.copy(0, 0, 190, alone.height()));
}

// File > Open of a scheme into the active scheme window asks about its unsaved work first.
TEST_F(SchemeWindowTest, ReopenAsksAboutUnsavedWork) {
    buildSmallScheme(w);
    ui.saveAnswers.push_back(FileChoice{path("one.vec"), 1});
    w->Luvotp1Click();
    drag(kA, kA + QPoint(5, 5));
    const std::vector<TElement> edited = s().Elements;

    Scheme empty;
    ASSERT_TRUE(empty.save(path("empty.vec").toStdString(), {}).ok);
    ui.questionAnswers.push_back(QMessageBox::Cancel);
    w->reopen(path("empty.vec"));
    EXPECT_EQ(s().Elements, edited);
    EXPECT_EQ(w->pathName(), path("one.vec"));

    ui.questionAnswers.push_back(QMessageBox::No);
    w->reopen(path("empty.vec"));
    EXPECT_TRUE(s().Elements.empty());
    EXPECT_EQ(w->pathName(), path("empty.vec"));
}

TEST_F(SchemeWindowTest, CopyPutsTheWholeDrawingOnTheClipboard) {
    buildSmallScheme(w);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    w->Mycopy();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), w->BMP.size());  // the whole surface, not the visible part
    EXPECT_GT(copied.width(), w->ScrollBox1->viewport()->width());
    EXPECT_EQ(copied.pixelColor(kA.x() - 20, kA.y()), kRed);
}

TEST_F(SchemeWindowTest, PrintGoesThroughThePrintDialog) {
    buildSmallScheme(w);
    ui.printAnswers.push_back(std::nullopt);  // cancelled
    w->printform();
    ui.printAnswers.push_back(path("scheme.pdf"));
    w->printform();
    EXPECT_GT(QFileInfo(path("scheme.pdf")).size(), 0);
    EXPECT_TRUE(ui.messages.empty());
}

// The size boxes grow the drawing surface; the window's values go back into
// them when it is activated.
TEST_F(SchemeWindowTest, SizeBoxesSizeTheDrawing) {
    const QSize start = w->BMP.size();
    w->spinChanged(1, 300);
    w->spinChanged(2, -200);
    EXPECT_EQ(w->BMP.size(), start + QSize(-200, 300));
    EXPECT_EQ(w->PaintBox1->size(), w->BMP.size());
    EXPECT_EQ(main.panels[2], QStringLiteral("y:%1").arg(start.height() + 300));

    main.spins[1] = main.spins[2] = 77;  // another window was active
    w->FormActivate();
    EXPECT_EQ(main.spins[1], 300);
    EXPECT_EQ(main.spins[2], -200);
    EXPECT_EQ(w->scheme.lastspinv, 300);
}

TEST_F(SchemeWindowTest, FontAndColourReachTheDrawingAndTheDialogs) {
    insert(&TSchemaWindow::StatebuttonClick, kA.x(), kA.y());
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(30);
    const QImage before = w->BMP;
    w->applyFont(big);
    EXPECT_EQ(w->style().font, big);
    EXPECT_NE(w->BMP, before);
    const SchemeDialogs& dialogs = SchemeDialogs::instance();
    for (QWidget* d : std::initializer_list<QWidget*>{dialogs.constForm, dialogs.varForm, dialogs.stateForm})
        EXPECT_EQ(d->font(), big);
    w->applyColor(QColor(0, 128, 0));
    for (QWidget* d : std::initializer_list<QWidget*>{dialogs.constForm, dialogs.varForm, dialogs.stateForm}) {
        EXPECT_EQ(d->font(), big);
        EXPECT_EQ(d->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    }

    // The label is written in the chosen colour.
    const TElement& e = s().Elements[0];
    bool green = false;
    for (int x = e.CenterX + e.nameDX; x < e.CenterX + e.nameDX + 60; ++x)
        for (int y = e.CenterY + e.nameDY; y < e.CenterY + e.nameDY + 30; ++y)
            green = green || w->BMP.pixelColor(x, y) == QColor(0, 128, 0);
    EXPECT_TRUE(green);
}

TEST(SchemeSaveName, ExtensionRules) {
    EXPECT_EQ(forcedSchemeExtension("/d/x", 1), "/d/x.vec");
    EXPECT_EQ(forcedSchemeExtension("/d.e/x", 2), "/d.e/x.bmp");
    EXPECT_EQ(forcedSchemeExtension("/d/x.VEC", 2), "/d/x.vec");
    EXPECT_EQ(forcedSchemeExtension("/d/x.Bmp", 3), "/d/x.bmp");
    EXPECT_EQ(forcedSchemeExtension("/d/x.", 1), "/d/x.vec");
}

}  // namespace
}  // namespace quelta::scheme::test
