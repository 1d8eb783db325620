#pragma once
// The small description of a model read from another tool's file: variables,
// their kinds, equations as expression trees, graphical functions, the
// simulation specs and the view positions. The readers fill it; the
// translation turns it into the model language.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quelta::interchange {

struct Expr;
using ExprPtr = std::shared_ptr<Expr>;

struct Point {
    double x = 0, y = 0;
};

// A graphical function (lookup): points and what happens outside and between them.
struct GraphicalFunction {
    enum class Type { Continuous, Extrapolate, Discrete };
    std::vector<Point> points;
    Type type = Type::Continuous;
};

struct Expr {
    enum class Kind { Number, Name, Unary, Binary, Call, If, Lookup };
    Kind kind = Kind::Number;
    double number = 0;
    // Name: the name as written, its subscripts (if any) as Name args; Unary/Binary: the operator ("-", "+", "not",
    // "+", "-", "*", "/", "^", "mod", "=", "<>", "<", ">", "<=", ">=", "and",
    // "or"); Call: the function name in upper case with blanks as "_".
    std::string text;
    std::vector<ExprPtr> args;
    // Lookup: an inline graphical function applied to args[0].
    GraphicalFunction table;

    static ExprPtr number_(double v);
    static ExprPtr name(std::string n);
    static ExprPtr unary(std::string op, ExprPtr a);
    static ExprPtr binary(std::string op, ExprPtr a, ExprPtr b);
    static ExprPtr call(std::string f, std::vector<ExprPtr> args);
    static ExprPtr ifThenElse(ExprPtr c, ExprPtr a, ExprPtr b);
};

enum class VariableKind { Stock, Flow, Aux, Lookup };

struct Variable {
    std::string name;       // as the source writes it
    VariableKind kind = VariableKind::Aux;
    std::string equation;   // the equation text as written (for the report)
    ExprPtr eqn;            // aux/flow value, stock initial value, lookup input
    ExprPtr rate;           // a stock's rate when the source gives one (INTEG)
    std::vector<std::string> inflows, outflows;
    bool nonNegative = false;
    std::optional<GraphicalFunction> gf;  // applied to eqn (or called by name)
    std::string location;   // "line 12" or an element path
    std::optional<Point> position;  // from the view or sketch
    // Arrays: the subscripts of the left side (dimensions or elements), and a
    // constant list given for them ("1, 2; 3, 4"), row by row.
    std::vector<std::string> subscripts;
    std::vector<double> values;
};

// A dimension (.mdl subscript range, XMILE dim): its elements in order.
struct Dimension {
    std::string name;
    std::vector<std::string> elements;
    std::string mapsTo;  // a dimension its elements correspond to by position
    std::string location;
};

struct Problem {
    enum class Severity { Warning, Refusal };
    Severity severity = Severity::Refusal;
    std::string construct;  // what it is about (e.g. "DELAY FIXED", "arrays")
    std::string variable;
    std::string location;
    std::string text;
};

struct SimSpecs {
    double start = 0, stop = 10, dt = 1;
    std::string method = "Euler";
    // Names of the control variables of .mdl files, when they are variables.
    std::string startName, stopName, dtName;
};

struct ModelDescription {
    std::string format;   // "XMILE" or "Vensim .mdl"
    std::string version;
    std::string source;   // file name
    SimSpecs specs;
    bool allNonNegative = false;  // XMILE behavior: every stock and flow
    bool flowsNonNegative = false;
    bool stocksNonNegative = false;
    std::vector<Variable> variables;
    std::vector<Dimension> dimensions;
    std::vector<Problem> problems;
    // Links drawn in the view or sketch (from, to), by source names.
    std::vector<std::pair<std::string, std::string>> connectors;
};

// The key by which names are matched: lower case, quotes dropped, every run of
// blanks, underscores and line breaks one "_".
std::string nameKey(const std::string& name);
// A name fit for a title: line breaks and "\n" escapes as blanks, runs of blanks as one.
std::string displayName(const std::string& name);

}  // namespace quelta::interchange
