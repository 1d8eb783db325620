// Filling an element's dialog and writing its values back.
#include <gtest/gtest.h>

#include "scheme/element_edit.h"
#include "scheme_fixture.h"

using namespace quelta;
using namespace quelta::scheme;
using namespace quelta::scheme::test;

namespace {

const engine::NumberFormat kPoint{'.'};
using Doubles = std::vector<double>;

// Opens element i's dialog, lets `change` edit it, and closes it.
template <typename Change>
bool editElement(Scheme& s, ElementDialogs& dialogs, std::int32_t i, Change change, std::string& message) {
    // beginElementEdit picks the dialog from the element's kind and fills that form; the EXPECT
    // reports a begin that refused to open one.
    const ElementEdit edit = beginElementEdit(s, i, dialogs, kPoint);
    EXPECT_TRUE(edit.show());
    // forDialog hands back the value set that begin filled, so endElementEdit reads exactly what
    // `change` left in it.
    change(*dialogs.forDialog(edit.dialog));
    // A false result means the write-back was refused; `message` then holds the reason.
    return endElementEdit(s, edit, dialogs, kPoint, message);
}

}  // namespace

// Order numbers are element indices. Names are compared after blanks are removed and letters are
// lower-cased, and all clashing numbers are joined with "/".
TEST(ElementEdit, DuplicateNamesListEveryClashingOrderNumber) {
    Scheme s;
    add(s, kStateKind, 0, 0, "x");
    add(s, kVarKind, 100, 0, "y");
    add(s, kVarKind, 200, 0, "rate");
    add(s, kConstKind, 300, 0, "");
    add(s, kConstKind, 400, 0, "");
    add(s, kVarKind, 500, 0, "rate");
    s.Elements[1].Name = "Birth Rate";
    s.Elements[3].Name = "\xC3\x84";  // Ä: letters outside ASCII keep their case

    struct Case {
        bool elementName;
        std::string candidate;
        std::int32_t editing;
        bool clash;
        std::string message;
    };
    // Worked case: " Ra te" normalises to "rate", which matches elements 2 and 5, giving "2/5".
    // "birthrate" matches "Birth Rate" only after its blank goes and its case folds.
    const Case cases[] = {
        {false, " Ra te", 0, true, "The variable name is the same like: 2/5"},
        {false, "rate", 2, true, "The variable name is the same like: 5"},  // its own name does not count
        {false, "x", 0, false, ""},
        {false, "  ", 0, true, "The variable name is the same like: 3/4"},  // empty names clash
        {true, "birthrate", 0, true, "The element name is the same like: 1"},
        {true, "\xC3\xA4", 0, false, ""},
    };
    for (const Case& c : cases) {
        // Seeded with "stale" so the non-clashing cases show that the check empties the message
        // rather than leaving it alone.
        std::string message = "stale";
        // Both checks take the index being edited and skip that element, which is why "rate" while
        // editing 2 reports only 5.
        const bool clash = c.elementName ? trungtenyeuto(s, c.candidate, c.editing, message)
                                         : trungtenbien(s, c.candidate, c.editing, message);
        EXPECT_EQ(clash, c.clash) << c.candidate;
        EXPECT_EQ(message, c.message) << c.candidate;
    }
}

// A name is replaced only where it stands on its own. Neighbouring letters, as in "aa" or "bab",
// block the match. "=", "+", "*" and brackets act as boundaries.
TEST(ElementEdit, RenameInEquationTouchesWholeNamesOnly) {
    struct Case {
        const char* formula;
        const char* from;
        const char* to;
        const char* result;
    };
    const Case cases[] = {
        {"aa+a*(a)", "a", "b", "aa+b*(b)"},
        {"a", "a", "b", "b"},
        {"ab+ba+bab", "a", "c", "ab+ba+bab"},
        {"a+a", "a", "aa", "aa+aa"},  // inserted text is not scanned again
        {"x>=a", "a", "b", "x>=b"},
        {"a>=1", "a", "b", "b>=1"},
        {"a>1", "a", "b", "a>1"},  // a lone ">" is no boundary
        {"A+a", "a", "b", "A+b"},  // case-sensitive
        {"", "a", "b", ""},
        {"a+b", "", "c", "a+b"},
    };
    // An empty formula or an empty search name both return the formula unchanged.
    for (const Case& c : cases) EXPECT_EQ(RenameInEquation(c.formula, c.from, c.to), c.result) << c.formula;
}

TEST(ElementEdit, DialogIsFilledFromTheElementAndItsLinks) {
    Scheme s;
    const auto k = add(s, kConstKind, 0, 0, "k", "0", "0.5");
    const auto x = add(s, kStateKind, 100, 0, "x", "k*x", "100");
    const auto v = add(s, kVarKind, 200, 0, "v", "x");
    link(s, k, x);
    link(s, x, v);
    link(s, v, x);
    ElementDialogs dialogs;

    // x is index 1 because k was added first, so its order number STT reads "1".
    ElementEdit edit = beginElementEdit(s, x, dialogs, kPoint);
    ASSERT_EQ(edit.dialog, ElementDialog::State);
    EXPECT_EQ(edit.oldVarName, "x");
    const ElementDialogValues& state = dialogs.stateForm;
    EXPECT_EQ(state.TenYeuTo, "X");
    EXPECT_EQ(state.TenBien, "x");
    EXPECT_EQ(state.STT, "1");
    EXPECT_EQ(state.Giatribandau, "100");
    EXPECT_EQ(state.Congthuc, "k*x");
    // Incoming links list their sources as "varname[Name]": k->x and v->x give k and v. Outgoing
    // links fill TacDongLen, where x->v gives v.
    EXPECT_EQ(state.BiTDBoiBox, (std::vector<std::string>{"k[K]", "v[V]"}));
    EXPECT_EQ(state.TacDongLen, std::vector<std::string>{"v[V]"});
    // The function list has a fixed 15 entries. Inserting one adds "()", and "Lg" is the one entry
    // whose inserted text differs from its label.
    ASSERT_EQ(state.HamSo.size(), 15u);
    EXPECT_EQ(state.HamSo.front(), "Abs");
    EXPECT_EQ(state.HamSo[8], "Lg");
    EXPECT_EQ(functionInsertText("Lg"), "log()");
    EXPECT_EQ(functionInsertText("Sin"), "Sin()");
    // Inserting an influence drops the bracketed element name and keeps only the variable name.
    EXPECT_EQ(influenceInsertText(state.BiTDBoiBox[0]), "k");

    // One ElementDialogs is reused across calls, and each kind fills its own form (stateForm,
    // constForm, varForm).
    edit = beginElementEdit(s, k, dialogs, kPoint);
    ASSERT_EQ(edit.dialog, ElementDialog::Constant);
    EXPECT_EQ(dialogs.constForm.Giatribandau, "0.5");
    EXPECT_EQ(dialogs.constForm.TacDongLen, std::vector<std::string>{"x[X]"});
    EXPECT_EQ(beginElementEdit(s, v, dialogs, kPoint).dialog, ElementDialog::Intermediate);
    EXPECT_EQ(dialogs.varForm.Congthuc, "x");

    // Empty space and an element of no known kind open nothing.
    EXPECT_FALSE(beginElementEdit(s, -1, dialogs, kPoint).show());
    // A VarKind string that matches no known kind gives the None dialog.
    s.Elements[v].VarKind = "other_";
    EXPECT_EQ(beginElementEdit(s, v, dialogs, kPoint).dialog, ElementDialog::None);
}

TEST(ElementEdit, ListedDialogShowsPointsAndFlagsWhateverWasShownBefore) {
    Scheme s;
    // InsertElement without add leaves the default names, so the grid header shows "Var0".
    const auto two = s.InsertElement(kListedKind, 0, 0);
    s.Elements[two].LFCalc = "+-+";
    s.Elements[two].LFtime = {0, 0.1};
    s.Elements[two].LFvalue = {1e20, -2.5};
    const auto plain = s.InsertElement(kListedKind, 100, 0);
    s.Elements[plain].LFtime = {1, 2};
    s.Elements[plain].LFvalue = {3, 4};
    const auto one = s.InsertElement(kListedKind, 200, 0);
    s.Elements[one].LFCalc = "+++";  // as a damaged file may hold it
    ElementDialogs dialogs;
    const ValueGrid& grid = dialogs.listFunctionForm.FValue;

    ASSERT_TRUE(beginElementEdit(s, two, dialogs, kPoint).show());
    EXPECT_EQ(grid.FlistLength(), 2);
    EXPECT_EQ(grid.cell(2, 1), "0.1");
    // cell(column, row) puts times in row 1 and values in row 2, with columns starting at 1.
    // Column 0 holds the header, and large values print in exponent form.
    EXPECT_EQ(grid.cell(1, 2), "1E+20");
    EXPECT_EQ(grid.cell(2, 2), "-2.5");
    EXPECT_EQ(grid.cell(0, 2), "Var0");
    EXPECT_EQ(grid.LFCalc(), "+-+");

    // plain never had flags set, so its grid shows "---".
    beginElementEdit(s, plain, dialogs, kPoint);
    EXPECT_EQ(grid.LFCalc(), "---");
    // Showing `two` again leaves "+-+" and two columns in the grid, so the next checks show they
    // are replaced rather than carried over.
    beginElementEdit(s, two, dialogs, kPoint);
    beginElementEdit(s, one, dialogs, kPoint);
    // `one` has no points, so the grid gets one zero column. Its "+++" flags are shown as "---"
    // because a single point cannot carry them.
    EXPECT_EQ(grid.FlistLength(), 1);
    EXPECT_EQ(grid.cell(1, 1), "0");
    EXPECT_EQ(grid.LFCalc(), "---");
}

// Two times against one value cannot fill the grid. Begin then reports "Data error!" and opens
// nothing.
TEST(ElementEdit, GridThatCannotBeFilledIsADataErrorAndChangesNothing) {
    Scheme s;
    add(s, kVarKind, 0, 0, "v");
    const auto y = add(s, kListedKind, 100, 0, "y");
    s.Elements[y].LFtime = {0, 1};
    s.Elements[y].LFvalue = {5};
    // This copy is kept to prove afterwards that the failed edit left every element as it was.
    const Scheme before = s;
    ElementDialogs dialogs;
    dialogs.listFunctionForm.TenBien = "shown before";

    const ElementEdit edit = beginElementEdit(s, y, dialogs, kPoint);
    EXPECT_EQ(edit.message, "Data error!");
    EXPECT_FALSE(edit.show());
    // The form keeps what it showed before, so a failed begin writes nothing into it.
    EXPECT_EQ(dialogs.listFunctionForm.TenBien, "shown before");
    std::string message;
    EXPECT_FALSE(endElementEdit(s, edit, dialogs, kPoint, message));
    EXPECT_EQ(s.Elements, before.Elements);
}

// Name and initial value are stored exactly as typed. The variable name and formula lose their
// blanks and are lower-cased, so " My Stock " becomes "mystock".
TEST(ElementEdit, WriteBackKeepsTheElementNameAndNormalisesTheRest) {
    Scheme s;
    const auto x = add(s, kStateKind, 0, 0, "x", "0", "1");
    const auto k = add(s, kConstKind, 100, 0, "k", "0", "2");
    s.SchemaGood = true;
    s.Modified = false;
    ElementDialogs dialogs;
    std::string message;

    ASSERT_TRUE(editElement(s, dialogs, x, [](ElementDialogValues& d) {
        d.TenYeuTo = " My Stock ";
        d.TenBien = " My Stock ";
        d.Giatribandau = " 1.50 ";
        d.Congthuc = "If (K > 1) Then (K * 2) Else (0)";
    }, message));
    const TElement& e = s.Elements[x];
    EXPECT_EQ(e.Name, " My Stock ");
    EXPECT_EQ(e.VarName, "mystock");
    EXPECT_EQ(e.InitialValue, " 1.50 ");
    EXPECT_EQ(e.Equation, "if(k>1)then(k*2)else(0)");

    // Dialog edits are unsaved work but no structural edits.
    EXPECT_TRUE(s.Modified);
    EXPECT_TRUE(s.SchemaGood);

    // Modified is cleared so the next, empty edit can show that unchanged values do not set it.
    s.Modified = false;
    ASSERT_TRUE(editElement(s, dialogs, k, [](ElementDialogValues&) {}, message));
    EXPECT_FALSE(s.Modified);  // nothing changed
    // The initial value is stored as text without being parsed under kPoint, so "3,5" is kept as
    // typed.
    ASSERT_TRUE(editElement(s, dialogs, k, [](ElementDialogValues& d) { d.Giatribandau = "3,5"; }, message));
    EXPECT_EQ(s.Elements[k].InitialValue, "3,5");
    EXPECT_TRUE(s.Modified);
    EXPECT_TRUE(s.SchemaGood);
}

// "K" normalises to "k", which clashes with element 0. The element-name and formula changes in the
// same edit are dropped too.
TEST(ElementEdit, DuplicateNameRefusesTheWholeWriteBack) {
    Scheme s;
    add(s, kConstKind, 0, 0, "k", "0", "2");
    const auto v = add(s, kVarKind, 100, 0, "v", "k");
    ElementDialogs dialogs;
    std::string message;

    EXPECT_FALSE(editElement(s, dialogs, v, [](ElementDialogValues& d) {
        d.TenBien = "K";
        d.TenYeuTo = "new name";
        d.Congthuc = "k*2";
    }, message));
    EXPECT_EQ(message, "The variable name is the same like: 0");
    EXPECT_EQ(s.Elements[v].VarName, "v");
    // "V" is the element name that add gave v; it survives the refused edit.
    EXPECT_EQ(s.Elements[v].Name, "V");
    EXPECT_EQ(s.Elements[v].Equation, "k");

    // The element name is tested only once the variable name is free.
    EXPECT_FALSE(editElement(s, dialogs, v, [](ElementDialogValues& d) {
        d.TenBien = "w";
        d.TenYeuTo = "k";
    }, message));
    EXPECT_EQ(message, "The element name is the same like: 0");
    EXPECT_EQ(s.Elements[v].VarName, "v");
}

// Links st->v, v->st, st->w, w->other. A rename reaches only the formulas of elements the renamed
// one acts on.
TEST(ElementEdit, RenamedVariableIsCarriedIntoTheInfluencedFormulas) {
    Scheme s;
    const auto st = add(s, kStateKind, 0, 0, "s", "0.1*s+v", "1");
    const auto v = add(s, kVarKind, 100, 0, "v", "s*2+v");
    const auto w = add(s, kVarKind, 200, 0, "w", "s+ss");
    const auto other = add(s, kVarKind, 300, 0, "u", "s");
    link(s, st, v);
    link(s, v, st);
    link(s, st, w);
    link(s, w, other);
    ElementDialogs dialogs;
    std::string message;

    // A state element renames in its own formula too.
    ASSERT_TRUE(editElement(s, dialogs, st, [](ElementDialogValues& d) { d.TenBien = "Stock"; }, message));
    // "Stock" becomes "stock". Only whole "s" tokens change, so "ss" in w stays.
    EXPECT_EQ(s.Elements[st].Equation, "0.1*stock+v");
    EXPECT_EQ(s.Elements[v].Equation, "stock*2+v");
    EXPECT_EQ(s.Elements[w].Equation, "stock+ss");
    EXPECT_EQ(s.Elements[other].Equation, "s");  // not influenced: untouched

    // An intermediate element's own formula is not searched.
    ASSERT_TRUE(editElement(s, dialogs, v, [](ElementDialogValues& d) { d.TenBien = "flow"; }, message));
    // Renaming v to "flow" reaches st, which v influences. The "v" in v's own formula stays.
    EXPECT_EQ(s.Elements[v].Equation, "stock*2+v");
    EXPECT_EQ(s.Elements[st].Equation, "0.1*stock+flow");
}

// The formula is written in normal form ("var0") while the variable name still has its default
// capital.
TEST(ElementEdit, DefaultVariableNameFoundInNormalFormFormulas) {
    Scheme s;
    const auto a = s.InsertElement(kConstKind, 0, 0);  // "Var0"
    const auto b = add(s, kVarKind, 100, 0, "b", "var0*2");
    link(s, a, b);
    ElementDialogs dialogs;
    std::string message;

    // Closing without touching the name counts as a rename to its normal form and changes nothing.
    ASSERT_TRUE(editElement(s, dialogs, a, [](ElementDialogValues&) {}, message));
    // Even an untouched close stores the normal form "var0", and the formula already matched it.
    EXPECT_EQ(s.Elements[a].VarName, "var0");
    EXPECT_EQ(s.Elements[b].Equation, "var0*2");

    // The capital is put back to show that the old name is searched in normal form. "Var0" itself
    // would not match, since RenameInEquation is case-sensitive.
    s.Elements[a].VarName = "Var0";
    ASSERT_TRUE(editElement(s, dialogs, a, [](ElementDialogValues& d) { d.TenBien = "rate"; }, message));
    EXPECT_EQ(s.Elements[b].Equation, "rate*2");
}

// Only columns whose time and value both convert are kept, in grid order and without sorting.
// Blanks around a number are accepted.
TEST(ElementEdit, ListedPointsAreRebuiltFromTheConvertibleColumns) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> columns;
        std::string flags;
        Doubles times, values;
        std::string LFCalc;
    };
    // Worked case: (x,2) and (5,"") fail, leaving (0,1), (" 10 ",3), (2,-1e2), that is times
    // 0,10,2 and values 1,3,-100. When no column survives, one (0,0) point remains and the flags
    // are reset.
    const Case cases[] = {
        {{{"0", "1"}, {"x", "2"}, {"5", ""}, {" 10 ", "3"}, {"2", "-1e2"}}, "+++", {0, 10, 2}, {1, 3, -100}, "+++"},
        // One column left: its flags go, as the dialog refuses them with one value.
        {{{"0", "one"}, {"", ""}, {"4", "7"}}, "-+-", {4}, {7}, "---"},
        {{{"a", "1"}, {"2", "b"}}, "+-+", {0}, {0}, "---"},
    };
    for (const Case& c : cases) {
        Scheme s;
        const auto y = add(s, kListedKind, 0, 0, "y");
        ElementDialogs dialogs;
        std::string message;
        ASSERT_TRUE(editElement(s, dialogs, y, [&](ElementDialogValues& d) {
            // The length is set first so columns 1..n exist before their cells are written; column
            // 0 is the header.
            d.FValue.setFlistLength(static_cast<std::int32_t>(c.columns.size()));
            for (std::size_t i = 0; i < c.columns.size(); ++i) {
                d.FValue.setCell(static_cast<std::int32_t>(i + 1), 1, c.columns[i].first);
                d.FValue.setCell(static_cast<std::int32_t>(i + 1), 2, c.columns[i].second);
            }
            d.FValue.setLFCalc(c.flags);
        }, message));
        EXPECT_EQ(s.Elements[y].LFtime, c.times);
        EXPECT_EQ(s.Elements[y].LFvalue, c.values);
        EXPECT_EQ(s.Elements[y].LFCalc, c.LFCalc);
    }
}
