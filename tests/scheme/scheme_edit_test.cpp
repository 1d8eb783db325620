/*
 * Tests the editing operations of Scheme, building small schemes through the fixture's add and
 * link helpers, which go through InsertElement, FindCrossPoint and InsertConection. They cover how
 * new elements are named, how deleting an element or a link renumbers every index in the links and
 * in each element's InVar and OutVar lists, and the link rules with their messages. They also
 * check the two-way undo, which exchanges the working scheme with the copy taken by prepareUndo,
 * the message lines of completenessCheck, and that a listed element's lookup is the engine's. Each
 * test builds its own Scheme.
 */
#include <gtest/gtest.h>

#include "engine/listed_lookup.h"
#include "scheme_fixture.h"

using namespace quelta::scheme;
using namespace quelta::scheme::test;

using Ints = std::vector<std::int32_t>;

// The number tried first is the element count; a state element gets no listed points, while a
// listed one starts with code "---" and a single time point 0, and the last inserted element
// becomes Selected.
TEST(SchemeEdit, NewElementsTakeTheirNamesFromTheCountPastTakenNames) {
    Scheme s;
    s.InsertElement(kStateKind, 10, 20);
    s.InsertElement(kListedKind, 30, 40);
    EXPECT_EQ(s.Elements[0].Name, "Element 0");
    EXPECT_EQ(s.Elements[1].VarName, "Var1");
    EXPECT_EQ(s.Elements[1].LFCalc, "---");
    EXPECT_EQ(s.Elements[1].LFtime, std::vector<double>{0});
    EXPECT_TRUE(s.Elements[0].LFCalc.empty());
    EXPECT_TRUE(s.Elements[0].LFtime.empty());
    EXPECT_EQ(s.Elements[0].nameDX, -20);
    EXPECT_EQ(s.Elements[0].nameDY, 20);
    EXPECT_EQ(s.Elements[0].InitialValue, "0");
    EXPECT_EQ(s.Selected, 1);
    // After a deletion the count names a number in use: the next free one is taken,
    // for the element name and the variable name alike (compared in normal form).
    s.deleteElement(0);
    s.InsertElement(kVarKind, 50, 50);
    EXPECT_EQ(s.Elements[0].Name, "Element 1");
    EXPECT_EQ(s.Elements[1].Name, "Element 2");
    EXPECT_EQ(s.Elements[1].VarName, "Var2");
    s.Elements[0].Name = "element3";
    s.Elements[1].VarName = "var4";
    s.InsertElement(kConstKind, 60, 60);
    EXPECT_EQ(s.Elements[2].Name, "Element 5");
    EXPECT_EQ(s.Elements[2].VarName, "Var5");
}

// Links a->b, b->c, a->d and c->d; deleting b must drop both of its links and lower every index
// above it by one in the links and in each element's lists.
TEST(SchemeEdit, DeletingAnElementRenumbersEveryReference) {
    Scheme s;
    const auto a = add(s, kStateKind, 0, 0, "a");
    const auto b = add(s, kVarKind, 100, 0, "b");
    const auto c = add(s, kVarKind, 200, 0, "c");
    const auto d = add(s, kVarKind, 300, 0, "d");
    ASSERT_TRUE(link(s, a, b));
    ASSERT_TRUE(link(s, b, c));
    ASSERT_TRUE(link(s, a, d));
    ASSERT_TRUE(link(s, c, d));
    // Set to the opposite of what a deletion leaves, so the checks below show that the deletion
    // itself marks the scheme edited and unchecked.
    s.SchemaGood = true;
    s.Modified = false;
    s.deleteElement(b);
    ASSERT_EQ(s.Elements.size(), 3u);
    ASSERT_EQ(s.Conections.size(), 2u);
    EXPECT_EQ(s.Conections[0].FromE, 0);
    EXPECT_EQ(s.Conections[0].ToE, 2);  // d moved down
    EXPECT_EQ(s.Conections[1].FromE, 1);  // c moved down
    EXPECT_EQ(s.Conections[1].ToE, 2);
    EXPECT_EQ(s.Elements[0].OutVar, Ints{2});
    EXPECT_EQ(s.Elements[1].InVar, Ints{});
    EXPECT_EQ(s.Elements[1].OutVar, Ints{2});
    EXPECT_EQ(s.Elements[2].InVar, (Ints{0, 1}));
    EXPECT_EQ(s.Elements[1].Name, "C");  // names are not renumbered
    EXPECT_TRUE(s.Modified);
    EXPECT_FALSE(s.SchemaGood);
    // Deleting the last element must leave Selected at -1, not at a stale index.
    s.deleteElement(0);
    s.deleteElement(0);
    s.deleteElement(0);
    EXPECT_EQ(s.Selected, -1);
}

// Links in order: b->c, a->c, a->b. Removing the first one rebuilds the lists from the remaining
// links in their order, so a's OutVar becomes {2, 1} (c before b), not the order the links were
// first made.
TEST(SchemeEdit, DeletingALinkRebuildsTheListsInLinkOrder) {
    Scheme s;
    const auto a = add(s, kStateKind, 0, 0, "a");
    const auto b = add(s, kStateKind, 100, 0, "b");
    const auto c = add(s, kVarKind, 200, 0, "c");
    link(s, b, c);
    link(s, a, c);
    link(s, a, b);
    s.deleteConection(0);
    EXPECT_EQ(s.Elements[c].InVar, Ints{0});
    EXPECT_EQ(s.Elements[a].OutVar, (Ints{2, 1}));
    EXPECT_EQ(s.Elements[b].OutVar, Ints{});
    s.deleteConection(7);  // no such link: nothing happens
    EXPECT_EQ(s.Conections.size(), 2u);
}

// Each case starts from the same six elements plus its own earlier links, then tries one link and
// compares the outcome and the message list. Loops through state elements are allowed (0->0, 2->0,
// 5->1), while a loop made only of intermediates is refused. A listed element may influence others
// (4->1) but may not be influenced.
TEST(SchemeEdit, LinkRules) {
    // Elements: 0 state, 1 intermediate, 2 intermediate, 3 constant, 4 listed, 5 state.
    struct Case {
        std::vector<std::pair<int, int>> before;
        int from, to;
        const char* message;  // nullptr: the link is made
    };
    const Case cases[] = {
        {{}, 1, 3, "Can not influence a constant element"},
        {{}, 0, 3, "Can not influence a constant element"},
        {{}, 0, 4, "Can not influence a listed element"},
        {{}, 1, 4, "Can not influence a listed element"},
        {{{1, 2}}, 1, 2, "Link already exists!"},
        {{{1, 2}}, 2, 1, "Circular influence!"},
        {{}, 1, 1, "Circular influence!"},
        {{}, 0, 0, nullptr},
        {{{1, 2}}, 2, 0, nullptr},
        {{{0, 1}, {1, 2}}, 2, 0, nullptr},
        {{{0, 1}, {1, 2}, {2, 5}}, 5, 1, nullptr},
        {{{1, 2}, {2, 5}}, 5, 1, nullptr},
        {{{1, 2}, {2, 0}, {0, 1}}, 2, 1, "Circular influence!"},
        {{{3, 1}}, 4, 1, nullptr},
    };
    for (const auto& c : cases) {
        Scheme s;
        add(s, kStateKind, 0, 0, "s");
        add(s, kVarKind, 100, 0, "a");
        add(s, kVarKind, 200, 0, "b");
        add(s, kConstKind, 300, 0, "k");
        add(s, kListedKind, 400, 0, "l");
        add(s, kStateKind, 500, 0, "t");
        // The earlier links must all be accepted, or the case would test the wrong scheme.
        for (const auto& [f, t] : c.before) ASSERT_TRUE(link(s, f, t)) << f << "->" << t;
        // Copies taken before the attempt, so a refused link can be shown to leave the links and
        // elements exactly as they were.
        const auto links = s.Conections;
        const auto elements = s.Elements;
        s.SchemaGood = true;
        s.Modified = false;
        std::vector<std::string> messages;
        const bool made = link(s, c.from, c.to, &messages);
        const std::string what = std::to_string(c.from) + "->" + std::to_string(c.to);
        if (!c.message) {
            EXPECT_TRUE(made) << what;
            EXPECT_TRUE(messages.empty()) << what;
            EXPECT_EQ(s.Conections.size(), links.size() + 1) << what;
            continue;
        }
        EXPECT_FALSE(made) << what;
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << what;
        // No trace of the refused link.
        EXPECT_EQ(s.Conections, links) << what;
        EXPECT_EQ(s.Elements, elements) << what;
        // A link that was entered and taken out again still counts as an edit.
        const bool entered = std::string(c.message) != "Link already exists!";
        EXPECT_EQ(s.Modified, entered) << what;
        EXPECT_EQ(s.SchemaGood, !entered) << what;
    }
}

// Undo swaps the working scheme with the copy taken by prepareUndo, so a second Undo returns to
// the state the first one left.
TEST(SchemeEdit, UndoExchangesTwice) {
    Scheme s;
    const auto a = add(s, kStateKind, 0, 0, "a");
    const auto b = add(s, kVarKind, 100, 0, "b", "a");
    const auto c = add(s, kVarKind, 200, 0, "c", "b");
    link(s, a, b);
    link(s, b, c);
    // No copy has been taken yet, so undo is off.
    EXPECT_FALSE(s.undoEnabled());
    const auto elements = s.Elements;
    const auto links = s.Conections;

    s.prepareUndo();
    s.deleteElement(b);
    const auto afterDelete = s.Elements;
    EXPECT_TRUE(s.undoEnabled());
    s.Modified = false;
    s.Undo();
    EXPECT_EQ(s.Elements, elements);
    EXPECT_EQ(s.Conections, links);
    EXPECT_TRUE(s.Modified);
    EXPECT_TRUE(s.undoEnabled());
    s.Undo();
    EXPECT_EQ(s.Elements, afterDelete);
    EXPECT_TRUE(s.Conections.empty());

    // Inserting after a deletion: Undo goes back before the deletion, and again forward.
    s.Undo();
    s.prepareUndo();
    s.deleteElement(a);
    // The insertions take no copy of their own: the first Undo skips over them and the deletion to
    // the copy from prepareUndo, and the second brings all three edits back.
    s.InsertElement(kConstKind, 5, 5);
    s.InsertElement(kConstKind, 6, 6);
    const auto withNew = s.Elements;
    s.Undo();
    EXPECT_EQ(s.Elements, elements);
    s.Undo();
    EXPECT_EQ(s.Elements, withNew);

    s.NoUndo();
    EXPECT_FALSE(s.undoEnabled());
    EXPECT_TRUE(s.UndoElements.empty());
}

// The undo copy holds its own indices: renumbering after a deletion changes only the working
// elements and links, and Undo restores the old numbering.
TEST(SchemeEdit, UndoCopyIsNotReachedByRenumbering) {
    Scheme s;
    add(s, kStateKind, 0, 0, "lonely");
    const auto b = add(s, kStateKind, 100, 0, "b");
    const auto c = add(s, kVarKind, 200, 0, "c", "b");
    link(s, b, c);
    s.prepareUndo();
    s.deleteElement(0);
    // b moved from index 1 to 0 and its link now points to c at 1.
    EXPECT_EQ(s.Elements[0].OutVar, Ints{1});
    EXPECT_EQ(s.UndoElements[1].OutVar, Ints{2});
    EXPECT_EQ(s.UndoConections[0].FromE, 1);
    s.Undo();
    EXPECT_EQ(s.Elements[2].InVar, Ints{1});

    // Undo after deleting the only element brings it back even though the copy is then empty.
    Scheme one;
    add(one, kConstKind, 0, 0, "k");
    one.prepareUndo();
    one.deleteElement(0);
    one.Undo();
    EXPECT_EQ(one.Elements.size(), 1u);
    EXPECT_TRUE(one.undoEnabled());
    one.Undo();
    EXPECT_TRUE(one.Elements.empty());
}

// completenessCheck returns its findings as lines in order and sets SchemaGood only when no
// mistake is found.
TEST(SchemeCheck, LinesInOrder) {
    using Lines = std::vector<std::string>;
    auto check = [](Scheme& s) { return s.completenessCheck(); };
    {
        Scheme s;
        EXPECT_EQ(check(s), Lines{"Did not find mistakes in simulation scheme"});
        EXPECT_TRUE(s.SchemaGood);
    }
    {
        Scheme s;
        // Two unlinked state elements raise no "does not have a link" line.
        add(s, kStateKind, 0, 0, "a", "1", "5");
        add(s, kStateKind, 0, 0, "b", "2", "5");
        EXPECT_EQ(check(s), Lines{"Did not find mistakes in simulation scheme"});
    }
    {
        Scheme s;
        add(s, kVarKind, 0, 0, "v", "1");
        // The message uses the element name, which add sets to the upper-cased variable name.
        EXPECT_EQ(check(s), Lines{"Element \"V\" does not have a link"});
        EXPECT_FALSE(s.SchemaGood);
    }
    {
        // Every influencing variable used, whatever the case of the letters.
        Scheme s;
        add(s, kConstKind, 0, 0, "k", "0", "0.5");
        add(s, kStateKind, 0, 0, "Pop", "K*pop", "100");
        link(s, 0, 1);
        // A self-link lets Pop influence its own rate; "K*pop" uses both k and Pop when names are
        // compared regardless of case.
        link(s, 1, 1);
        EXPECT_EQ(check(s), (Lines{"All the affecting variables are used", "Did not find mistakes in simulation scheme"}));
        EXPECT_TRUE(s.SchemaGood);
        s.Elements[0].InitialValue = "";
        // Without the initial value, the last line (no mistakes) is dropped, while the report that
        // all variables are used is kept.
        EXPECT_EQ(check(s), (Lines{"Missing initial value of K", "All the affecting variables are used"}));
        EXPECT_FALSE(s.SchemaGood);
    }
    {
        // Every finding of one element in its order, singular and plural wording.
        Scheme s;
        add(s, kConstKind, 0, 0, "k", "0", "1");
        add(s, kConstKind, 0, 0, "m", "0", "1");
        add(s, kStateKind, 0, 0, "x", "", "");
        add(s, kVarKind, 0, 0, "v", "kk+m1");
        add(s, kListedKind, 0, 0, "l");
        add(s, kStateKind, 0, 0, "y", "k", "1");
        s.Elements[2].VarName = "";
        link(s, 0, 2);
        link(s, 1, 2);
        link(s, 0, 3);
        link(s, 1, 3);
        link(s, 4, 5);
        const Lines expected{
            "Missing variable name of \"X\"",
            "Missing expresssion of \"X\"",
            "Missing initial value of X",
            "Expression of the change rate of \"X\" did not use 2 affecting variables",
            "Expression of \"V\" did not use 2 affecting variable",
            "Expression of the change rate of \"Y\" did not use 1 affecting variables",
        };
        EXPECT_EQ(check(s), expected);
    }
    {
        // Listed, constant and an unknown kind all need a link; InsertElement names the unknown
        // one "Element 2" by the count rule.
        Scheme s;
        add(s, kListedKind, 0, 0, "l");
        add(s, kConstKind, 0, 0, "k");
        s.InsertElement("other_", 0, 0);
        EXPECT_EQ(check(s), (Lines{"Element \"L\" does not have a link", "Element \"K\" does not have a link",
                                   "Element \"Element 2\" does not have a link"}));
    }
}

// Scheme::TinhLFValue must give the engine's result for each code at times before, on, between and
// after the points 0, 5 and 10.
TEST(SchemeLookup, ListedElementUsesTheEngineLookup) {
    Scheme s;
    const auto y = s.InsertElement(kListedKind, 0, 0);
    s.Elements[y].LFtime = {0, 5, 10};
    s.Elements[y].LFvalue = {1, 3, 2};
    for (const char* code : {"-+-", "+-+", "+++", "---"})
        for (double t : {-1.0, 0.0, 2.5, 5.0, 7.5, 12.0})
            EXPECT_EQ(s.TinhLFValue(code, y, t),
                      quelta::engine::TinhLFValue1(code, s.Elements[y].LFtime, s.Elements[y].LFvalue, t))
                << code << " " << t;
    // 2.5 lies midway between times 0 and 5, whose values 1 and 3 give 2 under "-+-".
    EXPECT_DOUBLE_EQ(s.TinhLFValue("-+-", y, 2.5), 2);
    // An index past the elements gives 0.
    EXPECT_EQ(s.TinhLFValue("+++", 9, 1), 0);  // no such element
}
