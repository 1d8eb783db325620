#include "engine/compiled_rounding.h"

#include <charconv>

#include "engine/number_text.h"

namespace quelta::engine {

bool roundFourSlow(double v, double& out) {
    const double a = std::fabs(v);
    if (!(a <= 0x1p119)) return false;
    if (a >= 0x1p52) {
        // Every double from 2^52 on is whole: its digits and ".0000" read back as itself.
        out = v;
        return true;
    }
    // The text itself, "digits.dddd", read as the number grammar reads it.
    char text[kFourDecimalMax];
    const std::size_t n = fourDecimalChars(a, text);
    double read = 0;
    std::from_chars(text, text + n, read);
    out = v < 0 ? -read : read;
    return true;
}

}  // namespace quelta::engine
