#pragma once
// Mouse editing of a scheme as one state machine, apart from any window: the
// window forwards its tool buttons and mouse events (coordinates on the
// drawing surface, the Shift state) and carries out what each call asks for
// in its EditorOutput (show messages, repaint, show feedback, refresh the tool
// buttons, open an element's dialog).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scheme/scheme.h"

namespace quelta::scheme {

// Something drawn on the feedback copy `bmp1` of the drawing while a press lasts.
struct Overlay {
    enum class Kind {
        Node,       // a link node at `a`
        Link,       // a link from centre `a` through begin node `b` to end node `c`
        Outline,    // the outer outline of `element`, shifted by `a` (with "LE" for a listed element)
        ShiftLine,  // the green drag line of a whole-scheme drag, from `a` to `b`
    };
    Kind kind = Kind::Node;
    SchemePoint a, b, c;
    std::int32_t element = -1;
    bool dotted = false;
    bool operator==(const Overlay&) const = default;

    static Overlay node(SchemePoint p, bool dotted) { return {Kind::Node, p, {}, {}, -1, dotted}; }
    static Overlay link(SchemePoint centre, SchemePoint begin, SchemePoint end) {
        return {Kind::Link, centre, begin, end, -1, true};
    }
    static Overlay outline(std::int32_t element, SchemePoint shift) {
        return {Kind::Outline, shift, {}, {}, element, true};
    }
    static Overlay shiftLine(SchemePoint from, SchemePoint to) { return {Kind::ShiftLine, from, to, {}, -1, true}; }
};

struct EditorOutput {
    std::vector<std::string> messages;  // message boxes, in order, before anything else
    bool repaint = false;               // redraw the drawing from the scheme and show it
    bool feedback = false;              // show a copy of the drawing with `overlays` on it
    std::vector<Overlay> overlays;
    bool toolbar = false;         // refresh the tool buttons (Modified or the undo state may have changed)
    std::int32_t openDialog = -1;  // a double-click asks for the dialog of this element
};

// The mode chosen with the tool bar.
enum class Tool { None, State, Intermediate, Listed, Constant, Link, Delete };

class SchemeEditor {
public:
    explicit SchemeEditor(Scheme& scheme) : s(scheme) {}

    Scheme& scheme() { return s; }
    Tool tool() const;  // which mode button shows pressed

    // Tool buttons; the window runs the readiness test first (not for Undo).
    EditorOutput StatebuttonClick() { return chooseKind(kStateKind); }
    EditorOutput VarButtonClick() { return chooseKind(kVarKind); }
    EditorOutput ListFunctionClick() { return chooseKind(kListedKind); }
    EditorOutput ConstButtonClick() { return chooseKind(kConstKind); }
    EditorOutput XoaButtonClick();
    EditorOutput ConectionClick();
    EditorOutput DiemNoiCuoiButtonClick();
    EditorOutput SoThuTuButton1Click();
    EditorOutput SpeedButton3Click();  // node size 3 <-> 5
    EditorOutput SpeedButton2Click();  // element / variable names
    EditorOutput SpeedButton4Click();  // Undo

    // Mouse events on the drawing surface; any button acts the same.
    EditorOutput PaintBox1MouseDown(std::int32_t x, std::int32_t y, bool shift);
    EditorOutput PaintBox1MouseMove(std::int32_t x, std::int32_t y, bool shift);
    EditorOutput PaintBox1MouseUp(std::int32_t x, std::int32_t y, bool shift);
    // The double-click: finds the element under the last press (`ESTT`) and asks
    // for its dialog when it has a known kind; the press that Qt delivers with a
    // double-click is then swallowed by `afterDbClick`.
    EditorOutput PaintBox1DblClick();

    // The main window's BFBusy: presses and double-clicks are ignored while it is set.
    std::function<bool()> graphBusy = [] { return false; };

    // --- The press state (names of the scheme window's fields) -----------
    std::string ToPaint;  // kind tag of the element the next press inserts
    bool Conecting = false;
    bool Deleting = false;

    bool MyShiftBool = false;
    std::int32_t MyShiftx = 0, MyShifty = 0;
    std::int32_t iElement = -1, iCrosspoint = -1, iCrossTopoint = -1;
    std::int32_t iname = -1, inameX = 0, inameY = 0;
    bool DownOnSelected = false, DownOnCrossPoint = false, DownOnCrossToPoint = false;
    std::int32_t DownCr = -1, DownCrTo = -1;
    SchemePoint Down, Current;
    std::int32_t OnE = -1;
    std::int32_t CrX = 0, CrY = 0;
    SchemePoint CrTo, FixCr{-1, -1};
    bool Conected = false;
    // `trongngoai` ("inside/outside"): where a link being drawn is against
    // its source element; the node is fixed where it first leaves it.
    enum class LinkDragSide { None, Inside /* "trong" */, Outside /* "ngoai" */ };
    LinkDragSide trongngoai = LinkDragSide::None;
    std::uint16_t mouse_move_up = 1;
    bool afterDbClick = false;
    std::int32_t ESTT = -1;

private:
    EditorOutput chooseKind(const char* kind);
    EditorOutput toggleSwitch(bool& flag);
    void endPress();
    bool fixedBeginNode() const { return !(FixCr == SchemePoint{-1, -1}); }
    void moveLinkDrawing(std::int32_t x, std::int32_t y, EditorOutput& out);
    void releaseElementPress(EditorOutput& out);

    Scheme& s;
};

}  // namespace quelta::scheme
