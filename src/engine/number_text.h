#pragma once
// Number texts of the model language and of the tables.
#include <optional>
#include <string>
#include <string_view>

namespace quelta::engine {

// The system's number format: only its decimal separator matters here.
struct NumberFormat {
    char decimalSeparator = '.';
};

// The evaluator's write-back form of a computed value: fixed with exactly four
// decimals, rounded half away from zero on the exact value, or the ten-character
// exponent form (" 1.2E+0040", "-1.2E-0040") outside the fixed range.
std::string fourDecimal(double v);
// The same text into `out` (at least kFourDecimalMax characters), without
// allocating; returns its length. `v` must be finite.
inline constexpr std::size_t kFourDecimalMax = 64;
std::size_t fourDecimalChars(double v, char* out);

// The exact write-back form of double-precision arithmetic: the shortest fixed
// notation that reads back to the same double, always with a "." (so it has
// the shape of a four-decimal text: sign, digits, point, digits). `v` finite.
std::string exactDecimal(double v);

// A number as the evaluator reads it: optional blanks, optional sign, digits,
// optionally "." and digits (either group may be empty), optionally e/E with an
// optional sign and at least one digit. "e5" is 0. Empty text, a lone sign and
// values beyond the double range are not numbers.
std::optional<double> parseExprNumber(std::string_view text);

// A number typed by the user (time frame, listed points, dialogs): the same
// grammar with the format's decimal separator.
std::optional<double> parseUserNumber(std::string_view text, NumberFormat fmt);

// General format: `precision` significant digits, trailing zeros removed; fixed
// notation while the value is at least 0.00001 and its integer part has at most
// `precision` digits, otherwise "d.dddE+dddd" with at least `expDigits` exponent digits.
std::string formatGeneral(double v, int precision, int expDigits, NumberFormat fmt);
// The same text into `out` (at least kFormatGeneralMax characters) without
// allocating; returns its length. `precision` is at most 17.
inline constexpr std::size_t kFormatGeneralMax = 64;
std::size_t formatGeneralChars(double v, int precision, int expDigits, NumberFormat fmt, char* out);

// Element values of the results table: 7 significant digits, four-digit exponents.
inline std::string formatValue(double v, NumberFormat fmt) { return formatGeneral(v, 7, 4, fmt); }
// Times of the results table: the shortest general form up to 15 digits.
inline std::string formatTime(double v, NumberFormat fmt) { return formatGeneral(v, 15, 0, fmt); }
inline std::size_t formatValueChars(double v, NumberFormat fmt, char* out) { return formatGeneralChars(v, 7, 4, fmt, out); }
inline std::size_t formatTimeChars(double v, NumberFormat fmt, char* out) { return formatGeneralChars(v, 15, 0, fmt, out); }

// Shortest text that reads back to the same double, with "."; "0" for both zeros.
std::string shortestRoundTrip(double v);
// The same into `out` (at least kShortestMax characters); returns its length.
inline constexpr std::size_t kShortestMax = 32;
std::size_t shortestRoundTripChars(double v, char* out);

}  // namespace quelta::engine
