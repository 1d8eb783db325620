/*
 * Backs the element dialogs. beginElementEdit copies an element's fields into the
 * ElementDialogValues of its kind and records its index and old variable name in an ElementEdit.
 * endElementEdit later takes that same ElementEdit and the same dialogs, refuses duplicate names,
 * writes the values back, and carries a renamed variable into the formulas of the elements it
 * influences. The ElementDialogs are the state the two calls share. Smaller helpers build the
 * function list and the influence-list lines, and give the text a pick from either list inserts.
 */
#include "scheme/element_edit.h"

#include "engine/engine.h"
#include "engine/functions.h"
#include "engine/literal_evaluator.h"

namespace quelta::scheme {

namespace {

// Indexes of no element are skipped, so the list can be shorter than `indexes`.
std::vector<std::string> influenceLines(const Scheme& s, const std::vector<std::int32_t>& indexes) {
    std::vector<std::string> lines;
    for (const std::int32_t j : indexes)
        if (s.validElement(j)) lines.push_back(influenceLine(s.Elements[j]));
    return lines;
}

using NameField = std::string TElement::*;

// `field` is a pointer to member selecting VarName or Name, so one scan serves both duplicate
// tests; both sides are compared in normal form, and the edited element itself is skipped.
bool sameName(const Scheme& s, const std::string& candidate, std::int32_t ESTT, std::string& message,
              NameField field, const char* text) {
    message.clear();
    const std::string wanted = engine::normalForm(candidate);
    std::string list;
    for (std::size_t i = 0; i < s.Elements.size(); ++i) {
        if (static_cast<std::int32_t>(i) == ESTT) continue;
        if (engine::normalForm(s.Elements[i].*field) == wanted) list += std::to_string(i) + "/";
    }
    if (list.empty()) return false;
    // If elements 2 and 5 match, the list is "2/5/" and dropping the last character gives "2/5".
    list.pop_back();
    message = text + list;
    return true;
}

}  // namespace

std::vector<std::string> functionList() {
    std::vector<std::string> entries;
    for (const engine::Function& f : engine::kFunctions) entries.emplace_back(f.label);
    return entries;
}

// The entry as typed into the formula; a label that is not the function's name
// ("Lg") gives the name.
std::string functionInsertText(const std::string& entry) {
    for (const engine::Function& f : engine::kFunctions) {
        if (f.label != entry) continue;
        std::string lowered(entry);
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // The label "Lg" lowers to "lg", which differs from the name "log", so "log()" is
        // inserted; a label whose lower case equals the name falls through to the entry itself.
        if (lowered != f.name) return std::string(f.name) + "()";
    }
    return entry + "()";
}

std::string influenceLine(const TElement& e) { return e.VarName + "[" + e.Name + "]"; }

// A line with no "[" gives npos from find, and substr then returns the whole line.
std::string influenceInsertText(const std::string& line) { return line.substr(0, line.find('[')); }

ElementDialog dialogFor(const TElement& e) {
    switch (e.kind()) {
        case ElementKind::Listed: return ElementDialog::Listed;
        case ElementKind::Constant: return ElementDialog::Constant;
        case ElementKind::Intermediate: return ElementDialog::Intermediate;
        case ElementKind::State: return ElementDialog::State;
        case ElementKind::Unknown: break;
    }
    return ElementDialog::None;
}

ElementDialogValues* ElementDialogs::forDialog(ElementDialog d) {
    // The non-const overload reuses the const one's switch; the pointer returned points at a
    // member of this same object.
    return const_cast<ElementDialogValues*>(static_cast<const ElementDialogs*>(this)->forDialog(d));
}

const ElementDialogValues* ElementDialogs::forDialog(ElementDialog d) const {
    switch (d) {
        case ElementDialog::State: return &stateForm;
        case ElementDialog::Intermediate: return &varForm;
        case ElementDialog::Constant: return &constForm;
        case ElementDialog::Listed: return &listFunctionForm;
        case ElementDialog::None: break;
    }
    return nullptr;
}

ElementEdit beginElementEdit(const Scheme& s, std::int32_t ESTT, ElementDialogs& dialogs, engine::NumberFormat fmt) {
    ElementEdit edit;
    edit.ESTT = ESTT;
    // An invalid index leaves dialog None, so show() is false and nothing opens.
    if (!s.validElement(ESTT)) return edit;
    const TElement& e = s.Elements[ESTT];
    const ElementDialog kind = dialogFor(e);
    ElementDialogValues* v = dialogs.forDialog(kind);
    if (!v) return edit;
    edit.dialog = kind;
    edit.oldVarName = e.VarName;

    // A grid that cannot show the points ends the edit before anything is shown.
    if (kind == ElementDialog::Listed && !v->FValue.fillFromPoints(e.LFtime, e.LFvalue, fmt)) {
        edit.message = kDataError;
        return edit;
    }
    v->TenYeuTo = e.Name;
    v->TenBien = e.VarName;
    v->STT = std::to_string(ESTT);
    v->TacDongLen = influenceLines(s, e.OutVar);
    switch (kind) {
        case ElementDialog::State:
            v->Giatribandau = e.InitialValue;
            // The state dialog gets its initial value and then falls into the intermediate's
            // formula, influence and function-list fields.
            [[fallthrough]];
        case ElementDialog::Intermediate:
            v->Congthuc = e.Equation;
            v->BiTDBoiBox = influenceLines(s, e.InVar);
            v->HamSo = functionList();
            break;
        case ElementDialog::Constant:
            v->Giatribandau = e.InitialValue;
            break;
        case ElementDialog::Listed:
            v->FValue.TenBienChange(e.VarName);
            v->FValue.setLFCalc(e.LFCalc);
            break;
        case ElementDialog::None: break;
    }
    return edit;
}

bool trungtenbien(const Scheme& s, const std::string& candidate, std::int32_t ESTT, std::string& message) {
    return sameName(s, candidate, ESTT, message, &TElement::VarName, kSameVariableName);
}

bool trungtenyeuto(const Scheme& s, const std::string& candidate, std::int32_t ESTT, std::string& message) {
    return sameName(s, candidate, ESTT, message, &TElement::Name, kSameElementName);
}

std::string RenameInEquation(const std::string& formula, const std::string& oldName, const std::string& newName) {
    // An empty name would be found at every position without the scan advancing.
    if (oldName.empty()) return formula;
    std::string result;
    std::size_t from = 0;
    for (std::size_t p = formula.find(oldName); p != std::string::npos; p = formula.find(oldName, from)) {
        result.append(formula, from, p - from);
        // An occurrence that is only part of a longer name is copied unchanged.
        result += engine::isdelimited(formula, p, oldName.size()) ? newName : oldName;
        // The scan resumes after the match in the original formula, so inserted text is never
        // searched again.
        from = p + oldName.size();
    }
    result.append(formula, from, std::string::npos);
    return result;
}

bool endElementEdit(Scheme& s, const ElementEdit& edit, const ElementDialogs& dialogs, engine::NumberFormat fmt,
                    std::string& message) {
    message.clear();
    const ElementDialogValues* v = dialogs.forDialog(edit.dialog);
    // An edit that failed to fill its dialog, or whose element has gone, writes nothing.
    if (!v || !edit.message.empty() || !s.validElement(edit.ESTT)) return false;
    // Both duplicate tests run before any field is written, so a refusal leaves the element
    // untouched.
    if (trungtenbien(s, v->TenBien, edit.ESTT, message)) return false;
    if (trungtenyeuto(s, v->TenYeuTo, edit.ESTT, message)) return false;

    // The whole element list is copied so the later comparison can tell whether anything actually
    // changed.
    const std::vector<TElement> before = s.Elements;
    TElement& e = s.Elements[edit.ESTT];
    e.Name = v->TenYeuTo;
    // The variable name is stored in normal form, the same form the duplicate tests and the
    // renaming compare.
    e.VarName = engine::normalForm(v->TenBien);
    switch (edit.dialog) {
        case ElementDialog::State:
            e.InitialValue = v->Giatribandau;
            e.Equation = engine::normalForm(v->Congthuc);
            break;
        case ElementDialog::Intermediate:
            e.Equation = engine::normalForm(v->Congthuc);
            break;
        case ElementDialog::Constant:
            e.InitialValue = v->Giatribandau;
            break;
        case ElementDialog::Listed:
            e.LFCalc = v->FValue.LFCalc();
            // points() replaces the element's time and value lists with what the grid holds, read
            // with `fmt`.
            v->FValue.points(fmt, e.LFtime, e.LFvalue);
            // The dialog refuses the flags with one value; dropped columns can
            // still leave one, and a "+" over a single point is no model.
            if (e.LFtime.size() < 2) e.LFCalc = "---";
            break;
        case ElementDialog::None: break;
    }

    if (e.VarName != edit.oldVarName) {
        // Formulas are held in normal form, so the old name is looked for in it:
        // a name never edited before (such as the new element's "Var3") is
        // found where the formulas use it.
        const std::string oldName = engine::normalForm(edit.oldVarName);
        const std::string newName = e.VarName;
        // Only a state element's own formula is renamed here; the formulas of the elements in
        // OutVar are renamed next.
        if (edit.dialog == ElementDialog::State) e.Equation = RenameInEquation(e.Equation, oldName, newName);
        // OutVar is copied because the loop writes into s.Elements, which holds `e`.
        const std::vector<std::int32_t> influenced = e.OutVar;
        for (const std::int32_t j : influenced)
            if (s.validElement(j)) s.Elements[j].Equation = RenameInEquation(s.Elements[j].Equation, oldName, newName);
    }
    // An edit that changed something is unsaved work, like any other edit.
    if (s.Elements != before) s.Modified = true;
    return true;
}

}  // namespace quelta::scheme
