/*
 * Implements the scheme's edits, link rules, completeness check, single-level undo, hit tests and
 * listed-value lookup. Each element's InVar and OutVar lists mirror the Conections vector.
 * InsertConection keeps them in step when it adds a link, and rebuildInfluenceLists regenerates
 * them after a link is removed. Deleting an element also renumbers every stored index above it.
 * Undo swaps the live vectors with the copies taken by prepareUndo, so the caller must call
 * prepareUndo before the edit it wants undone.
 */
#include "scheme/scheme.h"

#include <algorithm>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/listed_lookup.h"
#include "engine/literal_evaluator.h"
#include "scheme/geometry.h"

namespace quelta::scheme {

// Any text other than the four tags, even one differing only in letter case, is Unknown.
ElementKind kindOf(const std::string& VarKind) {
    if (VarKind == kStateKind) return ElementKind::State;
    if (VarKind == kVarKind) return ElementKind::Intermediate;
    if (VarKind == kConstKind) return ElementKind::Constant;
    if (VarKind == kListedKind) return ElementKind::Listed;
    return ElementKind::Unknown;
}

void ElementIO(const std::vector<TElement>& source, std::int32_t last, std::vector<TElement>& destination) {
    // Copies last+1 entries, capped at the source size, and none for a negative last: last=4 with
    // 3 source entries copies 3, and last=-1 copies nothing.
    const std::size_t n = std::min<std::size_t>(last < 0 ? 0 : std::size_t(last) + 1, source.size());
    // The destination is only grown, never shrunk, so entries past n keep their old values;
    // prepareUndo clears it first to get an exact copy.
    if (destination.size() < n) destination.resize(n);
    std::copy(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n), destination.begin());
}

// Same counting and growth rule as ElementIO, applied to links.
void ConectionIO(const std::vector<TConection>& source, std::int32_t last, std::vector<TConection>& destination) {
    const std::size_t n = std::min<std::size_t>(last < 0 ? 0 : std::size_t(last) + 1, source.size());
    if (destination.size() < n) destination.resize(n);
    std::copy(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n), destination.begin());
}

// --- Structural edits ----------------------------------------------------------

std::int32_t Scheme::InsertElement(const std::string& kind, std::int32_t x, std::int32_t y) {
    const auto n = static_cast<std::int32_t>(Elements.size());
    TElement e;
    // Numbered from the count, past numbers whose names are taken (after a
    // deletion), so a new element's dialog is not refused for its default names.
    auto taken = [this](const std::string& name, std::string TElement::*field) {
        const std::string wanted = engine::normalForm(name);
        return std::any_of(Elements.begin(), Elements.end(),
                           [&](const TElement& other) { return engine::normalForm(other.*field) == wanted; });
    };
    // k starts at the current count and climbs until both default names are free under normalForm:
    // with three elements where one already uses Var3, the new element gets "Element 4" and
    // "Var4".
    std::int64_t k = n;
    while (taken("Element " + std::to_string(k), &TElement::Name) || taken("Var" + std::to_string(k), &TElement::VarName))
        ++k;
    e.Name = "Element " + std::to_string(k);
    e.VarName = "Var" + std::to_string(k);
    // Only the first 7 characters of kind are kept; the four tags have six, so a tag passes
    // unchanged.
    e.VarKind = kind.substr(0, 7);
    e.InitialValue = "0";
    e.Equation = "0";
    e.CenterX = x;
    e.CenterY = y;
    e.nameDX = -20;
    e.nameDY = 20;
    // A new listed element starts with the flags "---" and the single point (0, 0), so
    // listedExpression and TinhLFValue have one point to work on.
    if (e.VarKind == kListedKind) {
        e.LFCalc = "---";
        e.LFtime = {0};
        e.LFvalue = {0};
    }
    Elements.push_back(std::move(e));
    // Selected takes the new index n, which is the count before the insert.
    Selected = n;
    Modified = true;
    SchemaGood = false;
    return n;
}

bool Scheme::InsertConection(const TConection& link, std::vector<std::string>& messages) {
    // An end that is not an existing index refuses the link without any message.
    if (!validElement(link.FromE) || !validElement(link.ToE)) return false;
    if (AlreadyExist(link.FromE, link.ToE, messages)) return false;
    Conections.push_back(link);
    // The influence lists are updated before Circular runs, because its forward walk follows
    // OutVar.
    Elements[link.FromE].OutVar.push_back(link.ToE);
    Elements[link.ToE].InVar.push_back(link.FromE);
    // Removing the link through deleteConection also sets Modified and clears SchemaGood, even
    // though the links end up as they were.
    if (Circular(link.FromE, link.ToE, messages)) {
        // The rule looks at the lists with the new link in them; take it out again.
        deleteConection(static_cast<std::int32_t>(Conections.size()) - 1);
        return false;
    }
    Modified = true;
    SchemaGood = false;
    return true;
}

// Clears and refills the lists from Conections. A link end outside Elements is skipped on its own
// side only.
void Scheme::rebuildInfluenceLists() {
    for (auto& e : Elements) {
        e.InVar.clear();
        e.OutVar.clear();
    }
    for (const auto& c : Conections) {
        if (validElement(c.FromE)) Elements[c.FromE].OutVar.push_back(c.ToE);
        if (validElement(c.ToE)) Elements[c.ToE].InVar.push_back(c.FromE);
    }
}

void Scheme::deleteConection(std::int32_t k) {
    if (!validConection(k)) return;
    // Erasing shifts every later link down one index, so callers that remove several links by
    // index must go from the end.
    Conections.erase(Conections.begin() + k);
    rebuildInfluenceLists();
    Modified = true;
    SchemaGood = false;
}

void Scheme::deleteElement(std::int32_t i) {
    if (!validElement(i)) return;
    // Links are removed from the highest index down, so an erase does not shift links still to be
    // checked.
    for (std::int32_t k = static_cast<std::int32_t>(Conections.size()) - 1; k >= 0; --k)
        if (Conections[k].FromE == i || Conections[k].ToE == i) deleteConection(k);
    // Once the links to i are gone, every stored index above i drops by one to follow the erase:
    // removing element 1 of {0,1,2} turns a link 0→2 into 0→1. The InVar and OutVar lists need the
    // same fix, since the rebuild used the old numbers.
    for (auto& c : Conections) {
        if (c.FromE > i) --c.FromE;
        if (c.ToE > i) --c.ToE;
    }
    for (auto& e : Elements) {
        for (auto& v : e.InVar)
            if (v > i) --v;
        for (auto& v : e.OutVar)
            if (v > i) --v;
    }
    // The element is erased last, after every reference to it is gone and the references above it
    // are renumbered.
    Elements.erase(Elements.begin() + i);
    Modified = true;
    SchemaGood = false;
    // Selected is reset only when no element remains.
    if (Elements.empty()) Selected = -1;
}

namespace {

void shift(std::int32_t& x, std::int32_t& y, std::int32_t dx, std::int32_t dy) {
    // Adds in 64 bits and wraps back to 32, so 2147483647 + 1 becomes -2147483648 instead of
    // overflowing.
    x = wrap32(std::int64_t(x) + dx);
    y = wrap32(std::int64_t(y) + dy);
}

}  // namespace

void Scheme::moveElement(std::int32_t i, std::int32_t dx, std::int32_t dy) {
    if (!validElement(i)) return;
    // When i is a link's source, the begin node and the stored source centre follow it; when i is
    // the target, only the end node follows.
    shift(Elements[i].CenterX, Elements[i].CenterY, dx, dy);
    for (auto& c : Conections) {
        if (c.FromE == i) {
            shift(c.FromCenterX, c.FromCenterY, dx, dy);
            shift(c.BeginX, c.BeginY, dx, dy);
        }
        if (c.ToE == i) shift(c.EndX, c.EndY, dx, dy);
    }
}

void Scheme::shiftAll(std::int32_t dx, std::int32_t dy) {
    for (auto& e : Elements) shift(e.CenterX, e.CenterY, dx, dy);
    for (auto& c : Conections) {
        shift(c.FromCenterX, c.FromCenterY, dx, dy);
        shift(c.BeginX, c.BeginY, dx, dy);
        shift(c.EndX, c.EndY, dx, dy);
    }
}

// --- Link rules --------------------------------------------------------------------

bool Scheme::AlreadyExist(std::int32_t from, std::int32_t to, std::vector<std::string>& messages) const {
    // Every link is checked without stopping early, so each matching duplicate adds one message.
    bool exists = false;
    for (const auto& c : Conections) {
        if (c.FromE == from && c.ToE == to) {
            messages.emplace_back(kLinkAlreadyExists);
            exists = true;
        }
    }
    return exists;
}

bool Scheme::Circular(std::int32_t from, std::int32_t to, std::vector<std::string>& messages) const {
    // The rules apply in this order. A link into a state element is always allowed. A link from a
    // state element is allowed unless its target is constant or listed. Links into listed or
    // constant elements are refused. Only after these is a loop searched for.
    if (!validElement(from) || !validElement(to)) return false;
    const ElementKind t = Elements[to].kind();
    const ElementKind f = Elements[from].kind();
    if (t == ElementKind::State) return false;
    if (f == ElementKind::State && t != ElementKind::Constant && t != ElementKind::Listed) return false;
    if (t == ElementKind::Listed) {
        messages.emplace_back(kCannotInfluenceListed);
        return true;
    }
    if (t == ElementKind::Constant) {
        messages.emplace_back(kCannotInfluenceConstant);
        return true;
    }
    // Walk forward from the target; a state element is reached but not passed.
    std::vector<bool> visited(Elements.size(), false);
    std::vector<std::int32_t> pending(Elements[to].OutVar.begin(), Elements[to].OutVar.end());
    // Depth-first walk from the target's outputs: reaching the source means the new link closes a
    // loop. With A→S→B and S a state element, B→A is still allowed, because the walk stops at S.
    while (!pending.empty()) {
        const std::int32_t j = pending.back();
        pending.pop_back();
        // visited keeps a loop elsewhere in the graph from being walked forever; out-of-range
        // indices are ignored.
        if (!validElement(j) || visited[j]) continue;
        visited[j] = true;
        if (j == from) {
            messages.emplace_back(kCircularInfluence);
            return true;
        }
        if (Elements[j].kind() == ElementKind::State) continue;
        pending.insert(pending.end(), Elements[j].OutVar.begin(), Elements[j].OutVar.end());
    }
    return false;
}

// --- Completeness check ----------------------------------------------------------

namespace {

// Only A–Z are lowered and every other byte is kept, so the name test below ignores case for ASCII
// letters only.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::vector<std::string> Scheme::completenessCheck() {
    std::vector<std::string> lines;
    // SchemaGood starts true and each finding clears it, so it ends true only when no finding was
    // added.
    SchemaGood = true;
    auto finding = [&](std::string line) {
        lines.push_back(std::move(line));
        SchemaGood = false;
    };
    std::size_t L = 0, U = 0;
    for (const auto& e : Elements) {
        const ElementKind k = e.kind();
        // A state element may stand without links; every other element needs at least one incoming
        // or outgoing link.
        if (k != ElementKind::State && e.InVar.empty() && e.OutVar.empty())
            finding("Element " + quoted(e.Name) + " does not have a link");
        if (e.VarName.empty()) finding("Missing variable name of " + quoted(e.Name));
        if ((k == ElementKind::State || k == ElementKind::Intermediate) && e.Equation.empty())
            finding("Missing expresssion of " + quoted(e.Name));
        if ((k == ElementKind::State || k == ElementKind::Constant) && e.InitialValue.empty())
            finding("Missing initial value of " + e.Name);
        const std::string equation = lowerAscii(e.Equation);
        std::size_t u = 0;
        // u counts the influencing elements whose variable name engine::mentionsname does not find
        // in the lowered equation. An out-of-range index is tested with an empty name.
        for (const std::int32_t j : e.InVar) {
            const std::string name = validElement(j) ? lowerAscii(Elements[j].VarName) : std::string();
            if (!engine::mentionsname(name, equation)) ++u;
        }
        if (u > 0) {
            if (k == ElementKind::State)
                finding("Expression of the change rate of " + quoted(e.Name) + " did not use " + std::to_string(u) +
                        " affecting variables");
            else
                finding("Expression of " + quoted(e.Name) + " did not use " + std::to_string(u) +
                        " affecting variable");
        }
        // L totals the incoming links and U the unused ones over all elements. The "all used" line
        // needs at least one link and no unused one, and it is added directly, so it does not
        // clear SchemaGood.
        L += e.InVar.size();
        U += u;
    }
    if (U == 0 && L > 0) lines.emplace_back("All the affecting variables are used");
    if (SchemaGood) lines.emplace_back("Did not find mistakes in simulation scheme");
    return lines;
}

// --- Undo --------------------------------------------------------------------------

void Scheme::prepareUndo() {
    // Each list is cleared before copying because the copy only grows its destination; this way
    // the copy has exactly the current size.
    UndoConections.clear();
    ConectionIO(Conections, static_cast<std::int32_t>(Conections.size()) - 1, UndoConections);
    UndoElements.clear();
    ElementIO(Elements, static_cast<std::int32_t>(Elements.size()) - 1, UndoElements);
    // Undo leaves this flag set, so a second Undo swaps the two versions back.
    undoEnabled_ = true;
}

void Scheme::Undo() {
    std::swap(Elements, UndoElements);
    std::swap(Conections, UndoConections);
    Modified = true;
}

void Scheme::NoUndo() {
    UndoElements.clear();
    UndoConections.clear();
    undoEnabled_ = false;
}

// --- Hit tests ----------------------------------------------------------------------

namespace {

// Compares in 64 bits so the difference of two 32-bit coordinates cannot overflow. The bound is
// inclusive, so a hit box is 2*half+1 wide.
bool within(std::int64_t v, std::int64_t centre, std::int64_t half) { return std::llabs(v - centre) <= half; }

}  // namespace

std::int32_t Scheme::GetElementXY(std::int32_t x, std::int32_t y) const {
    // Elements are tested in index order, so where symbols overlap the lowest index wins.
    for (std::size_t i = 0; i < Elements.size(); ++i)
        if (within(x, Elements[i].CenterX, HalfX) && within(y, Elements[i].CenterY, HalfY))
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t Scheme::GetElementName(std::int32_t x, std::int32_t y) const {
    for (std::size_t i = 0; i < Elements.size(); ++i) {
        const std::int64_t left = std::int64_t(Elements[i].CenterX) + Elements[i].nameDX;
        const std::int64_t top = std::int64_t(Elements[i].CenterY) + Elements[i].nameDY;
        // The label's hit box is 40 by 12, with its top-left corner at the centre plus (nameDX,
        // nameDY). A new element centred at (100, 100) with offsets (-20, 20) is hit at x 80..120
        // and y 120..132.
        if (x >= left && x <= left + 40 && y >= top && y <= top + 12) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t Scheme::GetCrossPointXY(std::int32_t x, std::int32_t y) const {
    // A begin node is hit within 3 units on each axis, whatever the drawn radius CrD.
    for (std::size_t k = 0; k < Conections.size(); ++k)
        if (within(x, Conections[k].BeginX, 3) && within(y, Conections[k].BeginY, 3))
            return static_cast<std::int32_t>(k);
    return -1;
}

std::int32_t Scheme::GetCrossToPointXY(std::int32_t x, std::int32_t y) const {
    for (std::size_t k = 0; k < Conections.size(); ++k)
        if (within(x, Conections[k].EndX, 3) && within(y, Conections[k].EndY, 3)) return static_cast<std::int32_t>(k);
    return -1;
}

void Scheme::FindCrossPoint(std::int32_t i, std::int32_t xm, std::int32_t ym, std::int32_t& crx,
                            std::int32_t& cry) const {
    // An invalid index leaves crx and cry unchanged; otherwise the free function of the same name
    // does the work on the element and the symbol half sizes.
    if (!validElement(i)) return;
    scheme::FindCrossPoint(Elements[i], HalfX, HalfY, xm, ym, crx, cry);
}

double Scheme::TinhLFValue(const std::string& LFCalc, std::int32_t LFestt1, double currTime) const {
    // An invalid element gives 0. Otherwise the element's own points are evaluated with the LFCalc
    // passed in, which need not be the element's own flags.
    if (!validElement(LFestt1)) return 0;
    const TElement& e = Elements[LFestt1];
    return engine::TinhLFValue1(LFCalc, e.LFtime, e.LFvalue, currTime);
}

}  // namespace quelta::scheme
