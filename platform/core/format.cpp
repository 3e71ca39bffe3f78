/*
 * Prints numbers as text, parses text back into numbers, and splits and joins strings, without
 * consulting the locale for parsing. Floating-point output first deals with NaN and infinities,
 * then expands the value into a Decimal, rounds its digit string, and lays it out in general or
 * fixed form. Parsing runs the other way: a hand-written scan checks the syntax and strips
 * separators, and std::from_chars computes the value from the cleaned text. The helpers share no
 * state; they pass a Decimal along, and its digits must be rounded before they are laid out.
 */
#include "platform/core/format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace platform::Format {

namespace {

constexpr int floatDigits = 7;
constexpr int doubleDigits = 15;

// A finite value as its decimal digits: value = 0.digits * 10^point, sign apart. Zero has no
// digits. Keeping the digits as text lets every rounding step be exact and half-away-from-zero,
// which binary floating point arithmetic cannot promise.
struct Decimal {
  bool negative = false;
  // Starts with a non-zero digit and has no trailing zeros: 47.5 is "475" with point 2, and 0.05
  // rounded to one digit is "5" with point -1.
  std::string digits;
  int point = 0;
};

// The exact decimal expansion of `v`. Every float has at most 112 significant decimal digits and
// every double at most 767, so these precisions print them without any rounding by printf.
Decimal exactDigits(double v, bool fromFloat) {
  Decimal d;
  d.negative = std::signbit(v);
  v = std::fabs(v);
  // Returning here leaves zero with no digits, which is also how the printers decide to drop the
  // sign of -0.
  if (v == 0.0) return d;
  const int precision = fromFloat ? 120 : 780;
  // Room for the longest case: one digit, the point, 780 decimals, an exponent such as e-308 and
  // the terminator.
  std::array<char, 800> buf{};
  int n = std::snprintf(buf.data(), buf.size(), "%.*e", precision, v);
  std::string_view s(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
  size_t e = s.find('e');
  d.digits.reserve(precision + 1);
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') d.digits.push_back(s[i]);
  // printf puts the point after the first digit, Decimal puts it before, hence the + 1: "4.75e+01"
  // gives point 2. atoi may read past the view's start because snprintf ends the buffer with a
  // null.
  d.point = std::atoi(s.data() + e + 1) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

void stripTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Keeps the first `keep` digits, rounding half away from zero on the dropped ones.
void roundToDigitCount(Decimal& d, int keep) {
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  // Nothing is dropped, so there is nothing to round; this also covers a value without digits.
  if (static_cast<size_t>(keep) >= d.digits.size()) return;
  // The first dropped digit alone decides, because the digits are exact: 5 or more is at least
  // half. The sign is kept apart, so rounding up the magnitude is rounding away from zero.
  bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    // Nines become zeros while the carry moves left: "1996" kept to 3 digits goes "199", then
    // "200", and is stripped to "2" with point unchanged.
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      // Carry out of the leading digit: 9.99 -> 10.0, whose only significant digit is the 1.
      d.digits.assign(1, '1');
      ++d.point;
    }
  }
  stripTrailingZeros(d);
}

// Digit count and significant digits are the same thing here because the first digit is never
// zero.
void roundSignificant(Decimal& d, int significant) { roundToDigitCount(d, significant); }

// Rounds to `decimals` places after the point.
void roundDecimals(Decimal& d, int decimals) {
  if (d.digits.empty()) return;
  // Digits before the point plus the wanted decimals: 12.345 has point 2, so two decimals keep 4
  // digits. A negative count means the value lies below a tenth of the last place and becomes
  // zero.
  int keep = d.point + decimals;
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  // keep == 0 leaves only a rounded-up carry: 0.6 -> 1.
  roundToDigitCount(d, keep);
}

// Supplies the zeros that Decimal leaves out, both to the left of the first digit (negative index)
// and after the last.
char digitAt(const Decimal& d, int index) {
  return index >= 0 && static_cast<size_t>(index) < d.digits.size() ? d.digits[index] : '0';
}

// Integer digits have indexes 0 to point - 1 and decimals start at index point. For 0.05, digits
// "5" and point -1, two decimals read indexes -1 and 0 and give "05"; the integer part is empty
// until the padding adds its zero.
std::string fixedText(const Decimal& d, int decimals, int minIntegerDigits) {
  std::string out;
  // Tested after rounding, so -0.004 at two decimals has lost its digits by now and prints "0.00".
  if (!d.digits.empty() && d.negative) out.push_back('-');
  std::string integer;
  for (int i = 0; i < d.point; ++i) integer.push_back(digitAt(d, i));
  if (static_cast<int>(integer.size()) < minIntegerDigits)
    integer.insert(integer.begin(), minIntegerDigits - integer.size(), '0');
  out += integer;
  if (decimals > 0) {
    out.push_back('.');
    for (int i = 0; i < decimals; ++i) out.push_back(digitAt(d, d.point + i));
  }
  return out;
}

std::string generalText(Decimal d, int significant) {
  // Must come before the exponent is read, since a carry can move the point: the double
  // 999999999999999.9 rounds to 1 with point 16 and so prints as "1E+15".
  roundSignificant(d, significant);
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  const int exponent = d.point - 1;
  const int count = static_cast<int>(d.digits.size());
  // With 7 significant digits, exponents -4 to 6 print plainly: 0.0001 stays "0.0001", while
  // 0.00001 becomes "1E-05".
  if (exponent > -5 && exponent < significant) {
    if (d.point <= 0) {
      out += "0.";
      // Digits "12" with point -2 give "0." + "00" + "12", that is 0.0012.
      out.append(-d.point, '0');
      out += d.digits;
    } else if (d.point >= count) {
      out += d.digits;
      // Puts back the zeros stripped from a whole number: "12" with point 4 is 1200.
      out.append(d.point - count, '0');
    } else {
      out.append(d.digits, 0, d.point);
      out.push_back('.');
      out.append(d.digits, d.point);
    }
    return out;
  }
  out.push_back(d.digits[0]);
  if (count > 1) {
    out.push_back('.');
    out.append(d.digits, 1);
  }
  out.push_back('E');
  out.push_back(exponent < 0 ? '-' : '+');
  std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
  // The exponent has at least two digits; three-digit ones are left as they are.
  if (e.size() < 2) e.insert(e.begin(), '0');
  out += e;
  return out;
}

// Has to be asked before exactDigits, which looks for an 'e' that printf does not write for NaN or
// infinity.
std::optional<std::string> nonFinite(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return std::nullopt;
}

std::string fixedOf(double v, bool fromFloat, int decimals, int minIntegerDigits) {
  if (auto s = nonFinite(v)) return *s;
  if (decimals < 0) decimals = 0;
  Decimal d = exactDigits(v, fromFloat);
  // Rounding twice is deliberate: 1.005f is stored as about 1.004999995, becomes 1.005 at 7
  // digits, and only then rounds up to 1.01 at two decimals.
  roundSignificant(d, fromFloat ? floatDigits : doubleDigits);
  roundDecimals(d, decimals);
  return fixedText(d, decimals, minIntegerDigits);
}

// Space plus the control characters from tab to carriage return, whatever the locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Scans sign, mantissa and exponent by hand and copies them into `clean`, so that from_chars sees
// only a form it accepts. Any text left over makes the whole parse fail.
template <class T>
std::optional<T> parseReal(std::string_view text) {
  std::string_view s = trim(text);
  if (s.empty()) return std::nullopt;
  // These words are matched exactly, including case, after the outer whitespace is gone.
  if (s == "NaN") return std::numeric_limits<T>::quiet_NaN();
  if (s == "Infinity" || s == "+Infinity") return std::numeric_limits<T>::infinity();
  if (s == "-Infinity") return -std::numeric_limits<T>::infinity();

  size_t i = 0;
  const size_t n = s.size();
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';

  // The mantissa's digits with the separators removed, for from_chars, plus where its first
  // non-zero digit sits relative to the point (to tell overflow from underflow later).
  std::string clean = negative ? "-" : "";
  bool anyDigit = false;
  int integerDigits = 0;
  // Ends up counting like Decimal::point: 4 for "1,234.5" and -2 for "0.005". The minimum int
  // means no non-zero digit has been seen yet.
  int magnitude = std::numeric_limits<int>::min();
  for (; i < n; ++i) {
    if (isDigit(s[i])) {
      clean.push_back(s[i]);
      anyDigit = true;
      ++integerDigits;
      if (s[i] != '0' && magnitude == std::numeric_limits<int>::min()) magnitude = integerDigits;
    } else if (s[i] == ',' && anyDigit) {
      // Separators are skipped wherever they follow a digit, without checking group sizes: "1,2,3"
      // reads as 123. A comma before the first digit ends the scan, so ",5" is refused.
      continue;
    } else {
      break;
    }
  }
  if (magnitude != std::numeric_limits<int>::min()) magnitude = integerDigits - magnitude + 1;
  if (i < n && s[i] == '.') {
    clean.push_back('.');
    int place = 0;
    for (++i; i < n && isDigit(s[i]); ++i) {
      clean.push_back(s[i]);
      anyDigit = true;
      ++place;
      if (s[i] != '0' && magnitude == std::numeric_limits<int>::min()) magnitude = 1 - place;
    }
  }
  // Refuses a lone sign or point, while "5." and ".5" both pass.
  if (!anyDigit) return std::nullopt;

  long long exponent = 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < n && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
    // An exponent mark needs at least one digit, so "1e" is refused, not read as 1.
    if (j >= n || !isDigit(s[j])) return std::nullopt;
    clean.push_back('e');
    if (expNegative) clean.push_back('-');
    for (; j < n && isDigit(s[j]); ++j) {
      clean.push_back(s[j]);
      // Stops growing at about ten digits so that a very long exponent cannot overflow; it only
      // has to give the right sign in the test below, and `clean` keeps every digit.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[j] - '0');
    }
    if (expNegative) exponent = -exponent;
    i = j;
  }
  if (i != n) return std::nullopt;

  T value{};
  auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports too large and too small with the same code, so the decimal position
    // decides: "1e39" as float gives 1 + 39 > 0 and infinity, "1e-50" gives 1 - 50 and zero.
    bool overflow = magnitude != std::numeric_limits<int>::min() && magnitude + exponent > 0;
    T big = overflow ? std::numeric_limits<T>::infinity() : T(0);
    return negative ? -big : big;
  }
  if (ec != std::errc() || end != clean.data() + clean.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string toString(float value) {
  if (auto s = nonFinite(value)) return *s;
  return generalText(exactDigits(value, true), floatDigits);
}

std::string toString(double value) {
  if (auto s = nonFinite(value)) return *s;
  return generalText(exactDigits(value, false), doubleDigits);
}

std::string toString(int value) { return std::to_string(value); }
std::string toString(std::int64_t value) { return std::to_string(value); }
std::string toString(bool value) { return value ? "True" : "False"; }

std::string padded(int value, int minIntegerDigits) {
  // Widened first because negating the smallest int would overflow an int.
  std::int64_t wide = value;
  std::string digits = std::to_string(wide < 0 ? -wide : wide);
  if (static_cast<int>(digits.size()) < minIntegerDigits)
    digits.insert(digits.begin(), minIntegerDigits - digits.size(), '0');
  return (value < 0 ? "-" : "") + digits;
}

std::string padded(float value, int minIntegerDigits) { return fixedOf(value, true, 0, minIntegerDigits); }

std::string fixed(float value, int decimals) { return fixedOf(value, true, decimals, 1); }
std::string fixed(double value, int decimals) { return fixedOf(value, false, decimals, 1); }
// A double holds every int exactly, and 15 digits exceed an int's ten, so the first rounding
// changes nothing.
std::string fixed(int value, int decimals) { return fixedOf(value, false, decimals, 1); }

std::optional<float> parseFloat(std::string_view text) { return parseReal<float>(text); }
std::optional<double> parseDouble(std::string_view text) { return parseReal<double>(text); }

std::optional<int> parseInt(std::string_view text) {
  std::string_view s = trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (!isDigit(s[i])) return std::nullopt;
    v = v * 10 + (s[i] - '0');
    // Stops before the 64-bit sum can overflow. 2147483648 itself is let through because its
    // negative is a valid int; the range test below refuses the positive one.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return std::nullopt;
  return static_cast<int>(v);
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Undoes split with the same separator. An empty list and a list of one empty string both give "".
std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace platform::Format
