// The mouse editing driven as the scheme window drives it: tool buttons, then
// presses, moves and releases at drawing coordinates.
#include <gtest/gtest.h>

#include "scheme/scheme_editor.h"
#include "scheme_fixture.h"

using namespace quelta::scheme;
using namespace quelta::scheme::test;

namespace {

struct Mouse {
    SchemeEditor& ed;
    EditorOutput down(int x, int y, bool shift = false) { return ed.PaintBox1MouseDown(x, y, shift); }
    EditorOutput move(int x, int y) { return ed.PaintBox1MouseMove(x, y, false); }
    EditorOutput up(int x, int y) { return ed.PaintBox1MouseUp(x, y, false); }
    // Press, move along the points, release at the last.
    EditorOutput drag(std::initializer_list<SchemePoint> path) {
        const SchemePoint first = *path.begin();
        down(first.x, first.y);
        SchemePoint last = first;
        for (const SchemePoint& p : path) move(p.x, p.y), last = p;
        return up(last.x, last.y);
    }
};

SchemePoint centre(const Scheme& s, int i) { return {s.Elements[i].CenterX, s.Elements[i].CenterY}; }

}  // namespace

TEST(SchemeEditor, KindButtonInsertsOneElementPerPress) {
    Scheme s;
    SchemeEditor ed(s);
    Mouse m{ed};
    ed.StatebuttonClick();
    EXPECT_EQ(ed.tool(), Tool::State);
    const EditorOutput out = m.down(100, 100);
    EXPECT_TRUE(out.repaint);
    m.up(100, 100);
    ASSERT_EQ(s.Elements.size(), 1u);
    EXPECT_EQ(s.Elements[0].VarKind, "state_");
    EXPECT_EQ(centre(s, 0), (SchemePoint{100, 100}));
    EXPECT_EQ(ed.tool(), Tool::None);
    EXPECT_TRUE(s.Modified);
    EXPECT_EQ(s.Selected, 0);
    m.down(300, 300);  // empty space deselects, inserts nothing
    m.up(300, 300);
    EXPECT_EQ(s.Elements.size(), 1u);
    EXPECT_EQ(s.Selected, -1);
    // A kind press inserts even on top of an element.
    ed.ConstButtonClick();
    m.down(105, 100);
    m.up(105, 100);
    EXPECT_EQ(s.Elements.size(), 2u);
    // A point covered by two elements selects the lower index.
    m.down(102, 100);
    m.up(102, 100);
    EXPECT_EQ(s.Selected, 0);
}

TEST(SchemeEditor, MovingAnElementCarriesItsLinkEnds) {
    Scheme s;
    add(s, kStateKind, 100, 100, "a");
    add(s, kVarKind, 300, 100, "b", "a");
    ASSERT_TRUE(link(s, 0, 1));
    s.Modified = false;
    SchemeEditor ed(s);
    Mouse m{ed};
    m.down(300, 100);
    const EditorOutput fb = m.move(320, 150);
    ASSERT_TRUE(fb.feedback);
    EXPECT_EQ(fb.overlays, std::vector<Overlay>{Overlay::outline(1, {20, 50})});
    EXPECT_EQ(centre(s, 1), (SchemePoint{300, 100}));  // nothing moves before the release
    m.up(320, 150);
    EXPECT_EQ(centre(s, 1), (SchemePoint{320, 150}));
    const TConection moved{100, 100, 120, 100, 300, 150, 0, 1};
    EXPECT_EQ(s.Conections[0], moved);
    EXPECT_TRUE(s.Modified);

    m.drag({{100, 100}, {95, 90}, {90, 80}});
    EXPECT_EQ(centre(s, 0), (SchemePoint{90, 80}));
    const TConection both{90, 80, 110, 80, 300, 150, 0, 1};
    EXPECT_EQ(s.Conections[0], both);

    // A click without a move still marks the scheme modified.
    s.Modified = false;
    m.drag({{90, 80}});
    EXPECT_TRUE(s.Modified);
    EXPECT_EQ(centre(s, 0), (SchemePoint{90, 80}));
}

TEST(SchemeEditor, NodeInsideAnElementIsDraggedNotTheElement) {
    Scheme s;
    add(s, kStateKind, 100, 100, "a");
    add(s, kVarKind, 300, 100, "b", "a");
    link(s, 0, 1);  // begin node (120, 100), on a's box
    SchemeEditor ed(s);
    Mouse m{ed};
    m.down(119, 101);
    EXPECT_TRUE(ed.DownOnCrossPoint);
    EXPECT_FALSE(ed.DownOnSelected);
    const EditorOutput fb = m.move(100, 0);
    EXPECT_EQ(s.Conections[0].BeginX, 100);  // stored at once
    EXPECT_EQ(s.Conections[0].BeginY, 80);
    EXPECT_EQ(fb.overlays.front(), Overlay::node({100, 80}, true));
    m.up(100, 0);
    EXPECT_EQ(centre(s, 0), (SchemePoint{100, 100}));
    // The end node follows the pointer round the target's outline.
    m.drag({{280, 100}, {300, 300}});
    EXPECT_EQ(s.Conections[0].EndX, 300);
    EXPECT_EQ(s.Conections[0].EndY, 120);
}

TEST(SchemeEditor, LinkDrawingAndRefusals) {
    Scheme s;
    add(s, kStateKind, 100, 100, "s");
    add(s, kConstKind, 300, 100, "k");
    add(s, kVarKind, 100, 300, "v", "s");
    SchemeEditor ed(s);
    Mouse m{ed};

    // Into a constant: refused with the rule's message, no link, link mode over.
    ed.ConectionClick();
    EXPECT_EQ(ed.tool(), Tool::Link);
    EditorOutput out = m.down(100, 100);
    EXPECT_EQ(out.overlays, std::vector<Overlay>{Overlay::node({100, 80}, false)});
    m.move(105, 100);
    out = m.move(150, 100);  // leaves the square: the begin node is fixed where it left
    EXPECT_EQ(ed.FixCr, (SchemePoint{120, 100}));
    EXPECT_EQ(out.overlays.back(), Overlay::link({100, 100}, {120, 100}, {150, 100}));
    m.move(290, 100);
    EXPECT_TRUE(ed.Conected);
    out = m.up(290, 100);
    EXPECT_EQ(out.messages, std::vector<std::string>{"Can not influence a constant element"});
    EXPECT_TRUE(s.Conections.empty());
    EXPECT_EQ(ed.tool(), Tool::None);
    EXPECT_EQ(centre(s, 0), (SchemePoint{100, 100}));  // a link press moves nothing

    // Into an intermediate element: made with the fixed begin node and the end on the target.
    auto drawLink = [&] {
        ed.ConectionClick();
        return m.drag({{100, 100}, {100, 105}, {100, 150}, {100, 290}});
    };
    out = drawLink();
    EXPECT_TRUE(out.messages.empty());
    ASSERT_EQ(s.Conections.size(), 1u);
    const TConection made{100, 100, 100, 120, 100, 280, 0, 2};
    EXPECT_EQ(s.Conections[0], made);
    EXPECT_EQ(s.Elements[2].InVar, std::vector<std::int32_t>{0});
    EXPECT_FALSE(s.SchemaGood);

    out = drawLink();
    EXPECT_EQ(out.messages, std::vector<std::string>{"Link already exists!"});
    EXPECT_EQ(s.Conections.size(), 1u);

    // Back onto the source itself: no link and no message.
    ed.ConectionClick();
    out = m.drag({{100, 100}, {100, 105}, {100, 150}, {100, 110}});
    EXPECT_TRUE(out.messages.empty());
    EXPECT_EQ(s.Conections.size(), 1u);
}

TEST(SchemeEditor, ShiftDragMovesTheWholeScheme) {
    Scheme s;
    add(s, kStateKind, 100, 100, "a");
    add(s, kVarKind, 300, 100, "b", "a");
    link(s, 0, 1);
    const TConection before = s.Conections[0];
    SchemeEditor ed(s);
    Mouse m{ed};
    m.down(10, 10, true);
    const EditorOutput fb = m.move(50, 30);
    EXPECT_EQ(fb.overlays, std::vector<Overlay>{Overlay::shiftLine({10, 10}, {50, 30})});
    m.up(60, 30);
    EXPECT_EQ(centre(s, 0), (SchemePoint{150, 120}));
    EXPECT_EQ(centre(s, 1), (SchemePoint{350, 120}));
    const TConection after{before.FromCenterX + 50, before.FromCenterY + 20, before.BeginX + 50, before.BeginY + 20,
                           before.EndX + 50,        before.EndY + 20,        0,                 1};
    EXPECT_EQ(s.Conections[0], after);
    EXPECT_TRUE(s.Modified);
    EXPECT_FALSE(ed.MyShiftBool);
}

TEST(SchemeEditor, LabelDragStaysWithinItsLimits) {
    Scheme s;
    add(s, kStateKind, 100, 100, "a");  // label box (80..120, 120..132)
    SchemeEditor ed(s);
    Mouse m{ed};
    m.down(85, 125);
    EXPECT_EQ(ed.iname, 0);
    m.move(125, 125);
    EXPECT_EQ(s.Elements[0].nameDX, 20);
    m.move(165, 125);  // 60 to the right of the centre: refused
    EXPECT_EQ(s.Elements[0].nameDX, 20);
    m.move(150, 125);  // back within the limit from the last accepted position
    EXPECT_EQ(s.Elements[0].nameDX, 45);
    m.move(100, 50);  // up by 75: -55 is within -60..50
    EXPECT_EQ(s.Elements[0].nameDX, -5);
    EXPECT_EQ(s.Elements[0].nameDY, -55);
    m.move(100, 40);  // -65: refused
    EXPECT_EQ(s.Elements[0].nameDY, -55);
    m.up(100, 48);
    EXPECT_EQ(s.Elements[0].nameDY, -57);
    EXPECT_EQ(ed.iname, -1);
    EXPECT_EQ(centre(s, 0), (SchemePoint{100, 100}));
}

TEST(SchemeEditor, DeleteEndsThePressAndUndoBringsItBack) {
    Scheme s;
    add(s, kStateKind, 100, 100, "a");
    add(s, kVarKind, 300, 100, "b", "a");
    link(s, 0, 1);
    const auto elements = s.Elements;
    const auto links = s.Conections;
    SchemeEditor ed(s);
    Mouse m{ed};
    ed.XoaButtonClick();
    EXPECT_EQ(ed.tool(), Tool::Delete);
    // The press deletes a; the element that takes index 0 is not dragged along.
    m.drag({{100, 100}, {150, 150}});
    ASSERT_EQ(s.Elements.size(), 1u);
    EXPECT_EQ(centre(s, 0), (SchemePoint{300, 100}));
    EXPECT_TRUE(s.Conections.empty());
    EXPECT_EQ(ed.tool(), Tool::None);
    EXPECT_TRUE(s.undoEnabled());
    const EditorOutput out = ed.SpeedButton4Click();
    EXPECT_TRUE(out.repaint);
    EXPECT_EQ(s.Elements, elements);
    EXPECT_EQ(s.Conections, links);

    // A link picked by its end node goes without an undo copy, by its begin node with one.
    s.NoUndo();
    ed.XoaButtonClick();
    m.drag({{280, 100}});
    EXPECT_TRUE(s.Conections.empty());
    EXPECT_FALSE(s.undoEnabled());
    ed.SpeedButton4Click();  // nothing to exchange with: the link stays gone
    EXPECT_TRUE(s.Conections.empty());
    link(s, 0, 1);
    s.NoUndo();
    ed.XoaButtonClick();
    m.drag({{120, 100}});
    EXPECT_TRUE(s.Conections.empty());
    EXPECT_TRUE(s.undoEnabled());
    ed.SpeedButton4Click();
    EXPECT_EQ(s.Conections.size(), 1u);

    // A press on empty space only leaves delete mode.
    ed.XoaButtonClick();
    m.drag({{500, 500}});
    EXPECT_EQ(ed.tool(), Tool::None);
    EXPECT_EQ(s.Elements.size(), 2u);
}

TEST(SchemeEditor, AfterTheLastElementIsDeletedUndoLetsItMoveAgain) {
    Scheme s;
    add(s, kConstKind, 100, 100, "k");
    SchemeEditor ed(s);
    Mouse m{ed};
    ed.XoaButtonClick();
    m.drag({{100, 100}});
    EXPECT_TRUE(s.Elements.empty());
    EXPECT_EQ(ed.mouse_move_up, 0);
    EXPECT_TRUE(m.move(10, 10).repaint);  // every move repaints the empty drawing
    ed.SpeedButton4Click();
    ASSERT_EQ(s.Elements.size(), 1u);
    m.drag({{100, 100}, {140, 100}});
    EXPECT_EQ(centre(s, 0), (SchemePoint{140, 100}));
}

TEST(SchemeEditor, DoubleClickAsksForTheDialogAndSwallowsTheNextPress) {
    Scheme s;
    add(s, kVarKind, 100, 100, "v");
    s.InsertElement("other_", 300, 100);
    SchemeEditor ed(s);
    Mouse m{ed};
    m.drag({{100, 100}});
    EditorOutput out = ed.PaintBox1DblClick();
    EXPECT_EQ(out.openDialog, 0);
    EXPECT_EQ(ed.ESTT, 0);
    ed.StatebuttonClick();
    m.drag({{500, 500}});  // the press delivered with the double-click
    EXPECT_EQ(s.Elements.size(), 2u);
    m.drag({{500, 500}});
    EXPECT_EQ(s.Elements.size(), 3u);

    m.drag({{300, 100}});  // no known kind: no dialog
    EXPECT_EQ(ed.PaintBox1DblClick().openDialog, -1);
    m.drag({{600, 600}});  // swallowed
    m.drag({{600, 600}});
    out = ed.PaintBox1DblClick();  // on empty space
    EXPECT_EQ(out.openDialog, -1);
    EXPECT_TRUE(out.repaint);
    EXPECT_TRUE(ed.afterDbClick);
}

TEST(SchemeEditor, SwitchesAndBusyGraph) {
    Scheme s;
    add(s, kStateKind, 100, 100, "a");
    SchemeEditor ed(s);
    Mouse m{ed};
    s.Modified = false;
    ed.ConectionClick();
    EXPECT_TRUE(ed.DiemNoiCuoiButtonClick().repaint);
    EXPECT_TRUE(s.DiemNoiCuoi);
    EXPECT_EQ(ed.tool(), Tool::None);
    EXPECT_TRUE(s.Modified);
    ed.SoThuTuButton1Click();
    EXPECT_TRUE(s.Sothutu);
    ed.SpeedButton3Click();
    EXPECT_EQ(s.CrD, 5);
    ed.SpeedButton3Click();
    EXPECT_EQ(s.CrD, 3);
    ed.SpeedButton2Click();
    EXPECT_TRUE(s.tenbien);

    bool busy = true;
    ed.graphBusy = [&] { return busy; };
    ed.StatebuttonClick();
    m.drag({{300, 300}});
    EXPECT_EQ(s.Elements.size(), 1u);
    busy = false;
    m.drag({{300, 300}});
    EXPECT_EQ(s.Elements.size(), 2u);
}
