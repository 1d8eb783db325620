#include "engine/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace quelta::engine {

namespace {

// The double nearest to 1e-35 lies above 10^-35, so a value has its leading
// digit at 10^-35 or higher exactly when it is at least that double.
constexpr double kSmallestFixed = 1e-35;
constexpr double kLargestFixed = 0x1p119;

// Writes a >= 0 with exactly four decimals, rounded half away from zero on the
// exact value; returns the end.
char* fixedFour(double a, char* out) {
    // A tie at the fifth decimal needs a*10^4 = n + 1/2, i.e. a = odd/32.
    const double s = a * 32.0;  // exact: scaling by a power of two
    if (s < 0x1p53 && s == std::floor(s) && std::fmod(s, 2.0) == 1.0) {
        const auto i = static_cast<std::uint64_t>(s);
        const unsigned __int128 units = (static_cast<unsigned __int128>(i) * 625 + 1) / 2;
        const auto whole = static_cast<std::uint64_t>(units / 10000);
        const auto frac = static_cast<unsigned>(units % 10000);
        char* p = std::to_chars(out, out + 32, whole).ptr;
        *p++ = '.';
        for (int d = 3; d >= 0; --d) {
            unsigned pow10 = 1;
            for (int k = 0; k < d; ++k) pow10 *= 10;
            *p++ = static_cast<char>('0' + (frac / pow10) % 10);
        }
        return p;
    }
    return std::to_chars(out, out + 48, a, std::chars_format::fixed, 4).ptr;  // at most 36 digits and ".dddd"
}

char* exponentForm(double v, char* out) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 1);
    const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));  // d.de[+-]xx
    const auto e = s.find('e');
    int exponent = 0;
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exponent);
    *out++ = v < 0 ? '-' : ' ';
    for (std::size_t i = 0; i < e; ++i) *out++ = s[i];
    *out++ = 'E';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(exponent);
    for (int d = 1000; d >= 1; d /= 10) *out++ = static_cast<char>('0' + magnitude / d % 10);
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<double> parseNumber(std::string_view text, char point) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    std::size_t end = n;
    while (end > i && text[end - 1] == ' ') --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == end) return std::nullopt;

    std::string canon;
    std::size_t intStart = i;
    while (i < end && isDigit(text[i])) ++i;
    std::string_view intDigits = text.substr(intStart, i - intStart);
    std::string_view fracDigits;
    if (i < end && text[i] == point) {
        const std::size_t fracStart = ++i;
        while (i < end && isDigit(text[i])) ++i;
        fracDigits = text.substr(fracStart, i - fracStart);
    }
    std::string_view expDigits;
    bool expNegative = false;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
        const std::size_t expStart = i;
        while (i < end && isDigit(text[i])) ++i;
        expDigits = text.substr(expStart, i - expStart);
        if (expDigits.empty()) return std::nullopt;
    }
    if (i != end) return std::nullopt;

    canon.append(intDigits.empty() ? std::string_view("0") : intDigits);
    if (!fracDigits.empty()) {
        canon += '.';
        canon.append(fracDigits);
    }
    if (!expDigits.empty()) {
        canon += 'e';
        if (expNegative) canon += '-';
        canon.append(expDigits);
    }
    double value = 0;
    const auto r = std::from_chars(canon.data(), canon.data() + canon.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small underflows to zero; too large is not a number.
        bool allZero = true;
        for (const char c : canon) {
            if (c == 'e') break;
            allZero = allZero && (c == '0' || c == '.');
        }
        if (!allZero && !expNegative) return std::nullopt;
        value = 0;
    } else if (r.ec != std::errc() || r.ptr != canon.data() + canon.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace

std::size_t fourDecimalChars(double v, char* out) {
    const double a = std::fabs(v);
    if (a == 0) {
        std::memcpy(out, "0.0000", 6);
        return 6;
    }
    if (!(a <= kLargestFixed) || a < kSmallestFixed) return static_cast<std::size_t>(exponentForm(v, out) - out);
    char* p = out;
    if (v < 0) *p++ = '-';
    return static_cast<std::size_t>(fixedFour(a, p) - out);
}

std::string fourDecimal(double v) {
    char buf[kFourDecimalMax];
    return std::string(buf, fourDecimalChars(v, buf));
}

std::string exactDecimal(double v) {
    // Fixed notation of a double needs at most 1077 characters (2^-1074).
    char buf[1100];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string out(buf, r.ptr);
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
}

std::optional<double> parseExprNumber(std::string_view text) { return parseNumber(text, '.'); }

std::optional<double> parseUserNumber(std::string_view text, NumberFormat fmt) {
    return parseNumber(text, fmt.decimalSeparator);
}

// The `precision` significant digits of a (> 0) and the power of ten of the
// first, as scientific to_chars rounds them, found with one exact scaling:
// a * 10^k is off by at most 2^-24 below 10^9, so only a fraction within that
// of one half is in doubt (to_chars settles those, and every other case).
bool scaledDigits(double a, int precision, char* digits, int& exponent) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
    if (precision > 9 || !(a >= 1e-5 && a < kPow10[precision])) return false;
    // The estimate may be one too high where the double nearest a power of ten
    // lies below it; the scaled value shows it.
    int e = precision - 1;
    while (e > -5 && a < (e >= 0 ? kPow10[e] : 1.0 / kPow10[-e])) --e;
    const double lowest = kPow10[precision - 1];
    double m = a * kPow10[precision - 1 - e];
    if (m < lowest) {
        --e;
        m = a * kPow10[precision - 1 - e];
    }
    if (!(m >= lowest && m < kPow10[precision])) return false;
    const double whole = static_cast<double>(static_cast<std::int64_t>(m));
    const double fraction = m - whole;
    if (std::fabs(fraction - 0.5) < 1e-6) return false;
    auto n = static_cast<std::int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    if (n == static_cast<std::int64_t>(kPow10[precision])) {
        n /= 10;
        ++e;
    }
    for (int i = precision - 1; i >= 0; --i, n /= 10) digits[i] = static_cast<char>('0' + n % 10);
    exponent = e;
    return true;
}

std::size_t formatGeneralChars(double v, int precision, int expDigits, NumberFormat fmt, char* out) {
    auto put = [&out](std::string_view text) {
        std::memcpy(out, text.data(), text.size());
        return text.size();
    };
    if (v == 0 || !std::isfinite(v)) {
        if (std::isnan(v)) return put("NAN");
        if (std::isinf(v)) return put(v < 0 ? "-INF" : "INF");
        return put("0");
    }
    // Round to `precision` significant digits first; the rounded exponent decides the form.
    const bool negative = v < 0;
    char digits[32];
    int nd = precision;
    int exponent = 0;
    if (!scaledDigits(std::fabs(v), precision, digits, exponent)) {
        char sci[64];
        const char* end = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific, precision - 1).ptr;
        const char* p = sci + (negative ? 1 : 0);
        nd = 0;
        for (; p < end && *p != 'e'; ++p)
            if (*p != '.') digits[nd++] = *p;
        ++p;  // 'e'
        const bool expNegative = *p == '-';
        for (++p; p < end; ++p) exponent = exponent * 10 + (*p - '0');
        if (expNegative) exponent = -exponent;
    }
    while (nd > 1 && digits[nd - 1] == '0') --nd;

    char* o = out;
    if (negative) *o++ = '-';
    if (std::fabs(v) >= 0.00001 && exponent < precision) {
        if (exponent >= 0) {
            const int intLen = exponent + 1;
            for (int i = 0; i < intLen; ++i) *o++ = i < nd ? digits[i] : '0';
            if (nd > intLen) {
                *o++ = fmt.decimalSeparator;
                for (int i = intLen; i < nd; ++i) *o++ = digits[i];
            }
        } else {
            *o++ = '0';
            *o++ = fmt.decimalSeparator;
            for (int i = 0; i < -exponent - 1; ++i) *o++ = '0';
            for (int i = 0; i < nd; ++i) *o++ = digits[i];
        }
        return static_cast<std::size_t>(o - out);
    }
    *o++ = digits[0];
    if (nd > 1) {
        *o++ = fmt.decimalSeparator;
        for (int i = 1; i < nd; ++i) *o++ = digits[i];
    }
    *o++ = 'E';
    *o++ = exponent < 0 ? '-' : '+';
    char ed[8];
    const char* edEnd = std::to_chars(ed, ed + sizeof ed, std::abs(exponent)).ptr;
    for (int pad = expDigits - static_cast<int>(edEnd - ed); pad > 0; --pad) *o++ = '0';
    for (const char* q = ed; q < edEnd; ++q) *o++ = *q;
    return static_cast<std::size_t>(o - out);
}

std::string formatGeneral(double v, int precision, int expDigits, NumberFormat fmt) {
    char buf[kFormatGeneralMax];
    return std::string(buf, formatGeneralChars(v, precision, expDigits, fmt, buf));
}

namespace {

std::size_t decimalDigits(std::uint64_t n) {
    std::size_t d = 1;
    while (n >= 10) n /= 10, ++d;
    return d;
}

// The shortest text of a value that is a whole number of ten-thousandths
// (what four-decimal arithmetic writes back) with at most 15 digits, in the
// very form std::to_chars gives: those digits are its only decimal of at most
// 15 significant digits (such decimals read as distinct doubles), so they are
// the shortest; fixed or exponent notation, whichever is shorter, fixed on a
// tie. 0 when the value is not of that kind.
std::size_t tenThousandthsChars(double v, char* out) {
    const double a = std::fabs(v);
    if (!(a >= 1e-4 && a < 1e11)) return 0;
    const double n = std::nearbyint(a * 1e4);
    if (n / 1e4 != a) return 0;
    std::uint64_t m = static_cast<std::uint64_t>(n);
    int q = -4;  // the power of ten of m's last digit
    while (m % 10 == 0) m /= 10, ++q;
    char digits[20];
    const int count = static_cast<int>(decimalDigits(m));
    for (int i = count - 1; i >= 0; --i, m /= 10) digits[i] = static_cast<char>('0' + m % 10);
    const int e = count - 1 + q;  // the power of ten of the leading digit
    const int fixedLength = q >= 0 ? count + q : e >= 0 ? count + 1 : count + 1 - e;
    const int eDigits = std::abs(e) >= 100 ? 3 : 2;
    const int sciLength = count + (count > 1 ? 1 : 0) + 2 + eDigits;
    char* p = out;
    if (v < 0) *p++ = '-';
    if (fixedLength <= sciLength) {
        if (q >= 0) {
            p = std::copy(digits, digits + count, p);
            p = std::fill_n(p, q, '0');
        } else if (e >= 0) {
            p = std::copy(digits, digits + e + 1, p);
            *p++ = '.';
            p = std::copy(digits + e + 1, digits + count, p);
        } else {
            *p++ = '0';
            *p++ = '.';
            p = std::fill_n(p, -e - 1, '0');
            p = std::copy(digits, digits + count, p);
        }
    } else {
        *p++ = digits[0];
        if (count > 1) {
            *p++ = '.';
            p = std::copy(digits + 1, digits + count, p);
        }
        *p++ = 'e';
        *p++ = e < 0 ? '-' : '+';
        int x = std::abs(e);
        if (eDigits == 3) *p++ = static_cast<char>('0' + x / 100), x %= 100;
        *p++ = static_cast<char>('0' + x / 10);
        *p++ = static_cast<char>('0' + x % 10);
    }
    return static_cast<std::size_t>(p - out);
}

}  // namespace

std::size_t shortestRoundTripChars(double v, char* out) {
    if (v == 0) {
        *out = '0';
        return 1;
    }
    if (const std::size_t n = tenThousandthsChars(v, out)) return n;
    return static_cast<std::size_t>(std::to_chars(out, out + kShortestMax, v).ptr - out);
}

std::string shortestRoundTrip(double v) {
    if (v == 0) return "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace quelta::engine
