#pragma once
// Numbers to text and back, with the invariant-culture rules the game's texts were written for:
// "." as the decimal separator on every device, floats printed with 7 significant digits, halves
// rounded away from zero in fixed formats.
//
//   Format::toString(47.333332f)   -> "47.33333"      (the default "G" form)
//   Format::padded(7)              -> "07"            ("{0:00}")
//   Format::fixed(0.125f)          -> "0.13"          ("{0:0.00}", F2)
//   Format::parseFloat("1,234.5")  -> 1234.5f         (std::nullopt for text that is no number)
//   Format::split("a,,b", ',')     -> {"a", "", "b"}  (empty entries kept)
//
// Negative values that round to zero print without a sign ("0", "0.00"), and so does -0.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::Format {

// General form: the value rounded to 7 (float) or 15 (double) significant digits, trailing zeros
// and point dropped; scientific ("1.234568E+07", "1E-05") when the decimal exponent is at least
// the digit count or below -4. NaN and infinities print as "NaN", "Infinity", "-Infinity".
std::string toString(float value);
std::string toString(double value);
std::string toString(int value);
std::string toString(std::int64_t value);
std::string toString(bool value);

// At least `minIntegerDigits` integer digits, zero-padded after the sign: padded(-5) -> "-05".
// Floats are first reduced to 7 significant digits, then rounded half away from zero (2.5f -> "03").
std::string padded(int value, int minIntegerDigits = 2);
std::string padded(float value, int minIntegerDigits = 2);

// Exactly `decimals` digits after the point (at least one before it). The value is reduced to 7
// (float) or 15 (double) significant digits first, then rounded half away from zero, so
// 1.005f -> "1.01" where C's printf gives "1.00".
std::string fixed(float value, int decimals = 2);
std::string fixed(double value, int decimals = 2);
std::string fixed(int value, int decimals = 2);

// Invariant-culture parsing: surrounding whitespace, a leading sign, ',' thousands separators in
// the integer part, '.', an exponent, and the words "NaN", "Infinity", "-Infinity". Values beyond
// the float range give an infinity. Anything else gives std::nullopt.
std::optional<float> parseFloat(std::string_view text);
std::optional<double> parseDouble(std::string_view text);
// Surrounding whitespace, a leading sign and decimal digits; out-of-range values give std::nullopt.
std::optional<int> parseInt(std::string_view text);

// Every separator splits, so empty entries stay: "a,,b," -> {"a", "", "b", ""}; "" -> {""}.
std::vector<std::string> split(std::string_view text, char separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);

}  // namespace platform::Format
