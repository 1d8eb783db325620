#include "engine/compiled_rounding.h"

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
    out = *parseExprNumber(fourDecimal(v));
    return true;
}

}  // namespace quelta::engine
