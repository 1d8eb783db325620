#pragma once
// Editing one element through its dialog: what the double-click puts into the
// dialog, and how the dialog's values are checked against the other elements
// and written back, with a renamed variable carried into the formulas of the
// elements it influences. The dialogs only copy the fields of
// ElementDialogValues to and from their controls.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/number_text.h"
#include "scheme/scheme.h"
#include "scheme/value_grid.h"

namespace quelta::scheme {

inline constexpr const char* kDataError = "Data error!";
inline constexpr const char* kSameVariableName = "The variable name is the same like: ";
inline constexpr const char* kSameElementName = "The element name is the same like: ";

// The function list of the formula dialogs: the labels of the engine's function table.
std::vector<std::string> functionList();
// What an entry of the function list inserts: its text and "()"; Lg inserts log().
std::string functionInsertText(const std::string& entry);
// An influence-list line: the variable name directly followed by the element name in brackets.
std::string influenceLine(const TElement& e);
// What a double-click on an influence-list line inserts: the part before its first "[".
std::string influenceInsertText(const std::string& line);

// The dialog that edits an element; the kinds are tried listed, constant,
// intermediate, state.
enum class ElementDialog { None, State, Intermediate, Constant, Listed };
ElementDialog dialogFor(const TElement& e);

// The values of the four element dialogs. A dialog is created once and keeps
// what its controls hold between uses; the double-click overwrites what its
// kind shows.
struct ElementDialogValues {
    std::string TenYeuTo;          // element name
    std::string TenBien;           // variable name (TenHang in the constant dialog)
    std::string STT;               // order number, shown only (sothutu in the constant dialog)
    std::string Giatribandau;      // initial value of a state element; `Value` of a constant
    std::string Congthuc;          // formula: change rate of a state element, intermediate formula
    std::vector<std::string> BiTDBoiBox;  // "Being influenced by"
    std::vector<std::string> TacDongLen;  // "Elements to be influenced"
    std::vector<std::string> HamSo;       // the function list (state and intermediate dialogs)
    ValueGrid FValue;                     // the listed element's grid with its three flags
};

// The four dialogs' values, one per dialog as the dialogs are single instances.
struct ElementDialogs {
    ElementDialogValues stateForm, varForm, constForm, listFunctionForm;
    ElementDialogValues* forDialog(ElementDialog d);
    const ElementDialogValues* forDialog(ElementDialog d) const;
};

// One double-click's edit: the element and its variable name as it was.
struct ElementEdit {
    std::int32_t ESTT = -1;  // "element order number": the element edited
    ElementDialog dialog = ElementDialog::None;
    std::string oldVarName;
    std::string message;  // "Data error!" when the dialog cannot be filled
    bool show() const { return dialog != ElementDialog::None && message.empty(); }
};

// Fills the dialog of element `ESTT` from it. When a listed element's
// grid cannot be filled the edit carries "Data error!": the caller shows it and
// no dialog, and the element stays as it was. An index of no element, or an
// element of no known kind, opens nothing.
ElementEdit beginElementEdit(const Scheme& s, std::int32_t ESTT, ElementDialogs& dialogs, engine::NumberFormat fmt);

// Duplicate tests, trungtenbien ("duplicate variable name") and trungtenyeuto
// ("duplicate element name"): true when another element than `ESTT` has the candidate as
// its variable (element) name, both in normal form; `message` then lists their
// order numbers separated by "/", and is empty otherwise.
bool trungtenbien(const Scheme& s, const std::string& candidate, std::int32_t ESTT, std::string& message);
bool trungtenyeuto(const Scheme& s, const std::string& candidate, std::int32_t ESTT, std::string& message);

// Every whole-name occurrence of `oldName` in `formula` replaced by `newName`;
// the scan is case-sensitive, never overlaps and never rescans inserted text.
std::string RenameInEquation(const std::string& formula, const std::string& oldName, const std::string& newName);

// Checks the dialog's names and writes its values back into the element. On a
// duplicate name returns false with its message, and nothing is written.
// Sets `Modified` when anything changed; leaves the undo copy and `SchemaGood` alone.
bool endElementEdit(Scheme& s, const ElementEdit& edit, const ElementDialogs& dialogs, engine::NumberFormat fmt,
                    std::string& message);

}  // namespace quelta::scheme
