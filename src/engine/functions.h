#pragma once
// The functions of the model language, in one table: the literal evaluator,
// the compiler and the compiled programs, and the element dialogs' function
// list all read it. A function is added here and nowhere else.
#include <cstddef>
#include <span>
#include <string_view>

namespace quelta::engine {

// The value of a function at x; false when it cannot be computed (a square
// root of a negative number, an overflow, ...). Never throws.
using FunctionValue = bool (*)(double x, double& out);

struct Function {
    std::string_view name;   // as written in a formula (normal form)
    std::string_view label;  // as the element dialogs list it
    FunctionValue value;
};

extern const std::span<const Function> kFunctions;

// The function named `name`, or null.
const Function* findFunction(std::string_view name);

// The index in kFunctions of the function whose name ends at `p` in `text`,
// or -1. At most one matches: "sin" and "cos" count only when not preceded by
// "arc", "tg" only when not preceded by "co". `Text` is any sequence whose
// elements compare with a char (a string, or the compiler's token string).
template <class Text>
int functionEndingAt(const Text& text, std::size_t p) {
    auto endsWith = [&](std::size_t at, std::string_view n) {
        if (at < n.size()) return false;
        for (std::size_t i = 0; i < n.size(); ++i)
            if (text[at - n.size() + i] != static_cast<unsigned char>(n[i])) return false;
        return true;
    };
    for (std::size_t f = 0; f < kFunctions.size(); ++f) {
        const std::string_view n = kFunctions[f].name;
        if (!endsWith(p, n)) continue;
        if ((n == "sin" || n == "cos") && endsWith(p - n.size(), "arc")) continue;
        if (n == "tg" && endsWith(p - n.size(), "co")) continue;
        return static_cast<int>(f);
    }
    return -1;
}

}  // namespace quelta::engine
