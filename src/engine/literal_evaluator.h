#pragma once
// The reference evaluator of the model language. It works as the language is
// defined: by rewriting the expression text, writing every product, quotient,
// bracket group, function value and remainder back in four-decimal form.
// Failures throw EvalFailure with the message the user sees.
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "engine/model_store.h"
#include "engine/names.h"
#include "engine/number_text.h"

namespace quelta::engine {

inline constexpr const char* kAlgebraicError = "Algebraic expression error!";
inline constexpr const char* kBracketError = "Error in expression between brackets!";
inline constexpr const char* kFunctionError = "Function calculation error!";
inline constexpr const char* kExpressionError = "Expression error!";
inline constexpr const char* kLogicalError = "Logical expression error!";
inline constexpr const char* kRelationalError = "Relational expression error!";

struct EvalFailure {
    std::string message;
};

// ASCII capitals lowered, every blank removed.
std::string normalForm(std::string_view text);

// A conditional expression (one holding "if(") in which the words "if", "then"
// and "else" occur more often than this, together and counted wherever they
// stand as letters, is refused with kLogicalError before it is taken apart:
// splitting a conditional costs about the number of those words for every
// conditional passed on the way to the value. The limit allows two thousand
// conditionals nested in one another.
inline constexpr std::size_t kMaxConditionalWords = 6000;

// The number of those words in a text (in normal form).
std::size_t conditionalWords(std::string_view text);

class LiteralEvaluator {
public:
    LiteralEvaluator(const ModelStore& store, const NameTable& names) : store_(store), names_(names) {}

    // The whole expression (lowered and de-blanked first).
    double evaluate(std::string_view expression) const;

    // The operations the language is defined by, exposed for tests.
    double evalarithmetic(std::string_view text) const;
    std::pair<std::size_t, std::size_t> innerbrackets(std::string_view text) const;
    // Applies the function whose name ends at `p` in `text` to x; false when none.
    bool applyfunction(std::size_t p, std::string& text, double x) const;
    std::string evalmod(std::string_view text) const;
    std::tuple<std::string, std::string, std::string> splitcondition(std::string_view text) const;
    int haslogic(std::string_view text) const;
    bool evallogic(std::string_view text) const;
    bool evalrelation(std::string_view text) const;
    bool decidecondition(std::string_view condition) const;

private:
    // A computed value as it is written back into the text.
    std::string writeBack(double v) const {
        return store_.arithmetic == Arithmetic::Double ? exactDecimal(v) : fourDecimal(v);
    }
    std::string evalBrackets(std::string_view text) const;
    double operandValue(std::string_view operand) const;

    const ModelStore& store_;
    const NameTable& names_;
};

// A function value; throws EvalFailure(kFunctionError) when it cannot be computed.
// `name` is one of the fifteen function names.
double functionValue(std::string_view name, double x);

// The function whose name ends at `p` in `text` (the text in front of a bracket
// group), or an empty view.
std::string_view functionBefore(std::string_view text, std::size_t p);

}  // namespace quelta::engine
