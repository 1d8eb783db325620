/*
 * Checks parseExpression in both dialects by printing each tree as bracketed text through shape
 * and comparing that text with the expected form. It then checks the exact ParseError messages,
 * the reading of MDL lookup points in both layouts, the keys and display names built from variable
 * names, and subscripts kept as a reference's arguments.
 */
#include <gtest/gtest.h>

#include <functional>

#include "interchange/expression_parser.h"

using namespace quelta::interchange;

namespace {

// The tree as a bracketed text, for comparing shapes.
std::string shape(const ExprPtr& e) {
    switch (e->kind) {
        case Expr::Kind::Number: {
            // std::to_string writes six decimals, so trailing zeros and then a bare point are cut:
            // 0.0015 prints as "0.001500" and becomes "0.0015", and 2 becomes "2".
            std::string t = std::to_string(e->number);
            t.erase(t.find_last_not_of('0') + 1);
            if (t.back() == '.') t.pop_back();
            return t;
        }
        case Expr::Kind::Name: return e->text;
        case Expr::Kind::Unary: return "(" + e->text + " " + shape(e->args[0]) + ")";
        case Expr::Kind::Binary: return "(" + shape(e->args[0]) + " " + e->text + " " + shape(e->args[1]) + ")";
        case Expr::Kind::If: return "(if " + shape(e->args[0]) + " " + shape(e->args[1]) + " " + shape(e->args[2]) + ")";
        case Expr::Kind::Call: {
            std::string t = e->text + "(";
            // Arguments are joined by commas without spaces, which the expected texts rely on.
            for (std::size_t i = 0; i < e->args.size(); ++i) t += (i ? "," : "") + shape(e->args[i]);
            return t + ")";
        }
        // A lookup prints only its point count; LookupPoints checks the points themselves.
        case Expr::Kind::Lookup: return "[table of " + std::to_string(e->table.points.size()) + "]";
    }
    return "?";
}

struct Case {
    const char* text;
    Dialect dialect;
    const char* expected;
};

}  // namespace

TEST(ExpressionParser, PrecedenceAndForms) {
    // The expected forms show that operator keywords come out lower case, function names upper
    // case with MDL blanks turned into underscores, quoted names without their outer quotes, and a
    // backslash-newline continuation folded into one blank of the name.
    const Case cases[] = {
        {"-2^2", Dialect::Xmile, "(- (2 ^ 2))"},  // ^ binds tighter than the sign
        {"2^3^2", Dialect::Xmile, "(2 ^ (3 ^ 2))"},  // and is right-associative
        {"a - b - c", Dialect::Xmile, "((a - b) - c)"},
        {"a + b * c", Dialect::Xmile, "(a + (b * c))"},
        {"7 MOD 3 * 2", Dialect::Xmile, "((7 mod 3) * 2)"},
        {"IF a > 1 AND NOT b THEN 1 ELSE 2", Dialect::Xmile, "(if ((a > 1) and (not b)) 1 2)"},
        {"a = b OR c <> d", Dialect::Xmile, "((a = b) or (c <> d))"},
        {"Teacup Temperature - Room_Temperature", Dialect::Xmile, "(Teacup Temperature - Room_Temperature)"},
        {"\"quoted name\" * 2", Dialect::Xmile, "(quoted name * 2)"},
        {"smth1(x, 5)", Dialect::Xmile, "SMTH1(x,5)"},
        {"1.5e-3 + .5", Dialect::Xmile, "(0.0015 + 0.5)"},
        {"IF THEN ELSE(a :AND: b, 1, 0)", Dialect::Mdl, "IF_THEN_ELSE((a and b),1,0)"},
        {":NOT: a", Dialect::Mdl, "(not a)"},
        {"INTEG(inflow - outflow, 100)", Dialect::Mdl, "INTEG((inflow - outflow),100)"},
        {"WITH LOOKUP(Time, ([(0,0)-(2,2)],(0,0),(1,1),(2,0)))", Dialect::Mdl, "WITH_LOOKUP(Time,[table of 3])"},
        {"\"var with \\\"quotes\\\"\" + 1", Dialect::Mdl, "(var with \\\"quotes\\\" + 1)"},
        {"a\\\n  b + 1", Dialect::Mdl, "(a b + 1)"},
        {"x / -y", Dialect::Mdl, "(x / (- y))"},
    };
    for (const auto& c : cases) EXPECT_EQ(shape(parseExpression(c.text, c.dialect)), c.expected) << c.text;
}

TEST(ExpressionParser, Errors) {
    const Case cases[] = {
        {"", Dialect::Xmile, "empty equation"},
        {"a +", Dialect::Xmile, "the equation ends early"},
        {"(a + b", Dialect::Xmile, "')' expected"},
        {"IF a THEN b", Dialect::Xmile, "ELSE expected"},
        {"\"open", Dialect::Mdl, "unclosed quoted name"},
        {"a ; b", Dialect::Xmile, "unexpected character ';'"},
    };
    // Every case must throw: a returned tree is a failure, and the message must match what()
    // exactly.
    for (const auto& c : cases) {
        try {
            parseExpression(c.text, c.dialect);
            ADD_FAILURE() << c.text << " was read";
        } catch (const ParseError& e) {
            EXPECT_EQ(std::string(e.what()), c.expected) << c.text;
        }
    }
}

TEST(ExpressionParser, LookupPoints) {
    // A bracketed range comes first and is not a point; blanks between a sign and its digits are
    // allowed.
    const GraphicalFunction a = parseMdlLookupPoints("[(0,0)-(10,10)],(0,1),(5, - 2),(10,+3)");
    ASSERT_EQ(a.points.size(), 3u);
    EXPECT_EQ(a.points[1].y, -2);
    EXPECT_EQ(a.points[2].y, 3);
    // Older files: all x values, then all y values.
    const GraphicalFunction b = parseMdlLookupPoints("0,1,2,10,20,30");
    ASSERT_EQ(b.points.size(), 3u);
    EXPECT_EQ(b.points[2].x, 2);
    EXPECT_EQ(b.points[2].y, 30);
    EXPECT_THROW(parseMdlLookupPoints("(0,1),(2"), ParseError);
}

TEST(ExpressionParser, NameKeys) {
    // Keys lower-case the name, drop quotes, turn runs of blanks into one underscore and drop an
    // escaped newline; displayName instead folds newlines and blanks into single spaces.
    EXPECT_EQ(nameKey("Teacup  Temperature"), "teacup_temperature");
    EXPECT_EQ(nameKey("\"Teacup_Temperature\""), "teacup_temperature");
    EXPECT_EQ(nameKey("Stock with \\n Newline"), "stock_with_newline");
    EXPECT_EQ(displayName("Stock\nwith   blanks"), "Stock with blanks");
}

// Subscripts are read as the reference's arguments; the flattening resolves them.
TEST(ExpressionParser, Subscripts) {
    // The sum's left operand is the name x with its two subscripts as arguments, and the b!
    // subscript keeps its mark.
    const ExprPtr e = parseExpression("x[a, b!] + 2", Dialect::Mdl);
    ASSERT_EQ(e->args[0]->kind, Expr::Kind::Name);
    ASSERT_EQ(e->args[0]->args.size(), 2u);
    EXPECT_EQ(e->args[0]->args[1]->text, "b!");
    EXPECT_THROW(parseExpression("x[a + 2", Dialect::Mdl), ParseError);
}
