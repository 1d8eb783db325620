#pragma once
// The tests both evaluators use to join a formula's split terms back into a
// number: "1.5e" followed by "+3" is the number 1.5e+3, not a sum.
#include <string_view>

namespace quelta::engine {

// A number's mantissa followed by e or E (spaces before it, a sign allowed):
// one more joined sign and piece may make it a number.
constexpr bool isMantissaE(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.')) ++i;
    return i + 1 == t.size() && (t[i] == 'e' || t[i] == 'E');
}

// Nothing yet (spaces only), or a mantissa with its e.
constexpr bool canLeadToNumber(std::string_view t) {
    return t.find_first_not_of(' ') == std::string_view::npos || isMantissaE(t);
}

}  // namespace quelta::engine
