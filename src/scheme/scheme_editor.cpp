/*
 * Turns tool-button clicks and paint-box mouse events into edits of the scheme `s`. Each event
 * returns an EditorOutput telling the window what to repaint, which temporary overlays to draw,
 * which messages to show and which dialog to open. The tool modes ToPaint, Conecting and Deleting
 * are kept mutually exclusive by the tool buttons. A gesture runs press, moves, release:
 * PaintBox1MouseDown records what was hit, the moves only preview, and the release commits the
 * element move, link or node drag. iname, MyShiftBool and mouse_move_up steer the later events.
 */
#include "scheme/scheme_editor.h"

namespace quelta::scheme {

namespace {

bool inNameRange(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

}  // namespace

Tool SchemeEditor::tool() const {
    // Link mode is checked before delete mode, and only then the kind to place; an unknown ToPaint
    // gives Tool::None.
    if (Conecting) return Tool::Link;
    if (Deleting) return Tool::Delete;
    switch (kindOf(ToPaint)) {
        case ElementKind::State: return Tool::State;
        case ElementKind::Intermediate: return Tool::Intermediate;
        case ElementKind::Constant: return Tool::Constant;
        case ElementKind::Listed: return Tool::Listed;
        case ElementKind::Unknown: break;
    }
    return Tool::None;
}

// --- Tool buttons ----------------------------------------------------------------

EditorOutput SchemeEditor::chooseKind(const char* kind) {
    ToPaint = kind;
    Conecting = false;
    Deleting = false;
    return {};
}

EditorOutput SchemeEditor::XoaButtonClick() {
    Conecting = false;
    ToPaint.clear();
    // A second press on the delete button turns delete mode off; the other modes are cleared
    // either way.
    Deleting = !Deleting;
    return {};
}

EditorOutput SchemeEditor::ConectionClick() {
    ToPaint.clear();
    Deleting = false;
    Conecting = !Conecting;
    return {};
}

// Shared by the two display-switch buttons: flips the given flag of s, leaves every tool mode and
// marks the scheme modified.
EditorOutput SchemeEditor::toggleSwitch(bool& flag) {
    s.Modified = true;
    Conecting = false;
    Deleting = false;
    ToPaint.clear();
    flag = !flag;
    EditorOutput out;
    out.repaint = out.toolbar = true;
    return out;
}

EditorOutput SchemeEditor::DiemNoiCuoiButtonClick() { return toggleSwitch(s.DiemNoiCuoi); }
EditorOutput SchemeEditor::SoThuTuButton1Click() { return toggleSwitch(s.Sothutu); }

EditorOutput SchemeEditor::SpeedButton3Click() {
    // Toggles the node radius between 3 and 5; any other stored value becomes 3.
    s.CrD = s.CrD == 3 ? 5 : 3;
    s.Modified = true;
    EditorOutput out;
    out.repaint = out.toolbar = true;
    return out;
}

EditorOutput SchemeEditor::SpeedButton2Click() {
    s.tenbien = !s.tenbien;
    s.Modified = true;
    EditorOutput out;
    out.repaint = out.toolbar = true;
    return out;
}

EditorOutput SchemeEditor::SpeedButton4Click() {
    if (!s.undoEnabled()) return {};  // the button is disabled
    s.Undo();
    // Elements may be back after the last one was deleted: let moves and releases work on them again.
    mouse_move_up = s.Elements.empty() ? 0 : 1;
    EditorOutput out;
    out.repaint = out.toolbar = true;
    return out;
}

// --- Press -------------------------------------------------------------------------

void SchemeEditor::endPress() {
    DownOnSelected = DownOnCrossPoint = DownOnCrossToPoint = false;
}

EditorOutput SchemeEditor::PaintBox1MouseDown(std::int32_t x, std::int32_t y, bool shift) {
    EditorOutput out;
    // While graphBusy is true, presses are ignored and all press state is left as it was.
    if (graphBusy()) return out;
    MyShiftBool = false;
    // A shift-press only records its point; moves then draw a guide, and the release shifts the
    // whole scheme.
    if (shift) {
        MyShiftBool = true;
        MyShiftx = x, MyShifty = y;
        return out;
    }
    // Apart from a shift-press, a press on a name label takes precedence over everything else;
    // moves then drag the label until release.
    iname = s.GetElementName(x, y);
    inameX = x, inameY = y;
    if (iname != -1) return out;
    // afterDbClick is set by PaintBox1DblClick and is consumed here by exactly one press.
    if (afterDbClick) {
        afterDbClick = false;
        return out;
    }

    // Link nodes are hit-tested before elements. Selected follows the element under the press and
    // becomes -1 on empty space.
    iCrossTopoint = iCrosspoint = iElement = -1;
    if (!s.Conections.empty()) {
        iCrossTopoint = s.GetCrossToPointXY(x, y);
        iCrosspoint = s.GetCrossPointXY(x, y);
    }
    DownOnSelected = false;
    if (!s.Elements.empty()) {
        iElement = s.GetElementXY(x, y);
        s.Selected = iElement;
        DownOnSelected = iElement != -1;
    }
    Down = Current = {x, y};

    if (Deleting) {
        // A press that deletes ends there: nothing is then moved for whatever
        // element takes the deleted one's index. A press on empty space only
        // leaves delete mode.
        bool deleted = true;
        if (iCrosspoint != -1) {
            s.prepareUndo();
            s.deleteConection(iCrosspoint);
        } else if (iCrossTopoint != -1) {
            s.deleteConection(iCrossTopoint);
        } else if (iElement != -1) {
            s.prepareUndo();
            s.deleteElement(iElement);
            // With no element left, later moves and releases are ignored until an insert or an
            // Undo sets mouse_move_up again.
            if (s.Elements.empty()) mouse_move_up = 0;
        } else {
            deleted = false;
        }
        // Delete mode lasts for one press, whether or not anything was hit.
        Deleting = false;
        if (deleted) {
            endPress();
            out.repaint = out.toolbar = true;
            return out;
        }
    }

    // In a placing mode the press inserts the element at the press point and ends the mode.
    if (!ToPaint.empty()) {
        s.InsertElement(ToPaint, Down.x, Down.y);
        ToPaint.clear();
        mouse_move_up = 1;
        out.repaint = out.toolbar = true;
        return out;
    }

    // A begin node wins over an end node hit by the same press; either one starts a node drag
    // instead of an element drag.
    if (iCrosspoint != -1) {
        DownOnCrossPoint = true;
        DownCr = iCrosspoint;
        DownOnSelected = false;
        return out;
    }
    if (iCrossTopoint != -1) {
        DownOnCrossToPoint = true;
        DownCrTo = iCrossTopoint;
        DownOnSelected = false;
        return out;
    }

    // In link mode the press shows where a link would leave the selected element. FixCr keeps the
    // press point only when it lies exactly on the outline; otherwise it is set to (-1, -1).
    if (s.validElement(s.Selected) && Conecting) {
        s.FindCrossPoint(s.Selected, x, y, CrX, CrY);
        FixCr = (SchemePoint{x, y} == SchemePoint{CrX, CrY}) ? SchemePoint{x, y} : SchemePoint{-1, -1};
        out.feedback = true;
        out.overlays.push_back(Overlay::node({CrX, CrY}, false));
    }
    return out;
}

// --- Move --------------------------------------------------------------------------

void SchemeEditor::moveLinkDrawing(std::int32_t x, std::int32_t y, EditorOutput& out) {
    // CrTo snaps to the outline of an element under the pointer, unless that element is the
    // source; otherwise CrTo follows the pointer.
    const std::int32_t S = s.Selected;
    if (!s.validElement(S)) return;
    Conected = false;
    OnE = s.GetElementXY(x, y);
    if (OnE == -1 || OnE == S) {
        CrTo = {x, y};
    } else {
        s.FindCrossPoint(OnE, x, y, CrTo.x, CrTo.y);
        // Conected is true only when a different element is under the pointer and fixedBeginNode()
        // holds; the release adds a link only when it is set.
        Conected = fixedBeginNode();
    }
    out.feedback = true;
    s.FindCrossPoint(S, x, y, CrX, CrY);
    const TElement& e = s.Elements[S];
    // Squared distances from the source centre, computed in 64 bits: a pointer no farther out than
    // the outline point counts as inside.
    auto sq = [&](std::int64_t px, std::int64_t py) {
        return (px - e.CenterX) * (px - e.CenterX) + (py - e.CenterY) * (py - e.CenterY);
    };
    if (sq(x, y) <= sq(CrX, CrY)) {
        out.overlays.push_back(Overlay::node({CrX, CrY}, false));
        trongngoai = LinkDragSide::Inside;
    } else {
        // Crossing from inside to outside fixes the begin node at the outline point where the
        // pointer left, so the link keeps leaving from there.
        if (trongngoai == LinkDragSide::Inside) {
            trongngoai = LinkDragSide::Outside;
            FixCr = {CrX, CrY};
        }
        if (fixedBeginNode()) {
            out.overlays.push_back(Overlay::node(FixCr, true));
            out.overlays.push_back(Overlay::link({e.CenterX, e.CenterY}, FixCr, CrTo));
        }
    }
    if (SchemePoint{x, y} == SchemePoint{CrX, CrY}) FixCr = {x, y};
}

EditorOutput SchemeEditor::PaintBox1MouseMove(std::int32_t x, std::int32_t y, bool /*shift*/) {
    EditorOutput out;
    // During a shift-press only a guide line from the press point is drawn; nothing moves until
    // release.
    if (MyShiftBool) {
        out.feedback = out.toolbar = true;
        out.overlays.push_back(Overlay::shiftLine({MyShiftx, MyShifty}, {x, y}));
        return out;
    }
    if (iname != -1) {
        if (s.validElement(iname)) {
            TElement& e = s.Elements[iname];
            const std::int64_t nx = std::int64_t(e.nameDX) + x - inameX;
            // Each axis moves only while the label offset stays within -150..50 across and -60..50
            // down. inameX and inameY advance only with an accepted step, so the pointer must come
            // back to where a limit was met before the label moves again.
            if (inNameRange(nx, -150, 50)) {
                e.nameDX = static_cast<std::int32_t>(nx);
                inameX = x;
                s.Modified = true;
            }
            const std::int64_t ny = std::int64_t(e.nameDY) + y - inameY;
            if (inNameRange(ny, -60, 50)) {
                e.nameDY = static_cast<std::int32_t>(ny);
                inameY = y;
                s.Modified = true;
            }
        }
        out.repaint = out.toolbar = true;
        return out;
    }
    // With no element left, a move only asks for a repaint.
    if (mouse_move_up == 0) {
        out.repaint = true;
        return out;
    }
    OnE = -1;
    Current = {x, y};
    // A node drag puts the node on the outline of its own element, in the pointer's direction, and
    // stores it in the link at once. The preview is drawn from the source element's centre, or
    // from the stored FromCenter when the source index is invalid.
    if (DownOnCrossPoint || DownOnCrossToPoint) {
        const bool begin = DownOnCrossPoint;
        const std::int32_t k = begin ? DownCr : DownCrTo;
        if (!s.validConection(k)) return out;
        TConection& c = s.Conections[k];
        if (begin)
            s.FindCrossPoint(c.FromE, x, y, c.BeginX, c.BeginY);
        else
            s.FindCrossPoint(c.ToE, x, y, c.EndX, c.EndY);
        const SchemePoint centre = s.validElement(c.FromE)
                                       ? SchemePoint{s.Elements[c.FromE].CenterX, s.Elements[c.FromE].CenterY}
                                       : SchemePoint{c.FromCenterX, c.FromCenterY};
        const SchemePoint node = begin ? SchemePoint{c.BeginX, c.BeginY} : SchemePoint{c.EndX, c.EndY};
        out.feedback = out.toolbar = true;
        out.overlays.push_back(Overlay::node(node, true));
        out.overlays.push_back(Overlay::link(centre, {c.BeginX, c.BeginY}, {c.EndX, c.EndY}));
        return out;
    }
    // An element drag only previews an outline shifted by the pointer's distance from the press;
    // the element itself moves on release.
    if (DownOnSelected && !Conecting) {
        if (!s.validElement(s.Selected)) return out;
        out.feedback = true;
        out.overlays.push_back(Overlay::outline(
            s.Selected, {wrap32(std::int64_t(Current.x) - Down.x), wrap32(std::int64_t(Current.y) - Down.y)}));
        return out;
    }
    if (DownOnSelected && Conecting) moveLinkDrawing(x, y, out);
    return out;
}

// --- Release -----------------------------------------------------------------------

void SchemeEditor::releaseElementPress(EditorOutput& out) {
    // The scheme is marked modified even for a click on an element without any move.
    s.Modified = true;
    DownOnSelected = false;
    out.repaint = out.toolbar = true;
    if (Conecting) {
        Conecting = false;
        if (Conected) {
            Conected = false;
            if (!s.validElement(s.Selected)) return;
            const TElement& e = s.Elements[s.Selected];
            // The new link runs from the selected element's centre, through the fixed begin node,
            // to CrTo on element OnE; refusals by the link rules land in out.messages.
            TConection link{e.CenterX, e.CenterY, FixCr.x, FixCr.y, CrTo.x, CrTo.y, s.Selected, OnE};
            s.InsertConection(link, out.messages);
        }
        return;
    }
    // The move uses Current, the last move point, not the release point, and the full distance
    // from the press.
    s.moveElement(s.Selected, wrap32(std::int64_t(Current.x) - Down.x), wrap32(std::int64_t(Current.y) - Down.y));
}

EditorOutput SchemeEditor::PaintBox1MouseUp(std::int32_t x, std::int32_t y, bool /*shift*/) {
    EditorOutput out;
    if (MyShiftBool) {
        // The shift uses the release point, with the difference wrapped as a 32-bit number.
        s.shiftAll(wrap32(std::int64_t(x) - MyShiftx), wrap32(std::int64_t(y) - MyShifty));
        s.Modified = true;
        MyShiftBool = false;
        out.repaint = out.toolbar = true;
        return out;
    }
    // The label release applies one last in-range step and then ends the label drag.
    if (iname != -1) {
        if (s.validElement(iname)) {
            TElement& e = s.Elements[iname];
            const std::int64_t nx = std::int64_t(e.nameDX) + x - inameX;
            if (inNameRange(nx, -150, 50)) e.nameDX = static_cast<std::int32_t>(nx);
            const std::int64_t ny = std::int64_t(e.nameDY) + y - inameY;
            if (inNameRange(ny, -60, 50)) e.nameDY = static_cast<std::int32_t>(ny);
        }
        iname = -1;
        out.repaint = true;
        return out;
    }
    if (mouse_move_up == 0) return out;
    out.repaint = out.toolbar = true;
    // A node release places the node again from the release point.
    if (DownOnCrossPoint) {
        DownOnCrossPoint = false;
        if (s.validConection(DownCr)) {
            TConection& c = s.Conections[DownCr];
            s.FindCrossPoint(c.FromE, x, y, c.BeginX, c.BeginY);
        }
        s.Modified = true;
    } else if (DownOnCrossToPoint) {
        DownOnCrossToPoint = false;
        if (s.validConection(DownCrTo)) {
            TConection& c = s.Conections[DownCrTo];
            s.FindCrossPoint(c.ToE, x, y, c.EndX, c.EndY);
        }
        s.Modified = true;
    } else if (DownOnSelected) {
        releaseElementPress(out);
    }
    return out;
}

// --- Double-click ----------------------------------------------------------------

EditorOutput SchemeEditor::PaintBox1DblClick() {
    EditorOutput out;
    if (graphBusy()) return out;
    // Uses the last press point, not the double-click's own position, and keeps the index in ESTT.
    // Only an element of a known kind gets a dialog.
    ESTT = s.GetElementXY(Down.x, Down.y);
    if (ESTT != -1 && s.Elements[ESTT].kind() != ElementKind::Unknown) out.openDialog = ESTT;
    afterDbClick = true;
    out.repaint = out.toolbar = true;
    return out;
}

}  // namespace quelta::scheme
