/*
 * Checks how numbers and booleans become text, how text is parsed back, and how lists are split
 * and joined. Most tests are tables of exact strings, since a change of one digit or sign matters.
 * Two sweeps add breadth: one compares the general float form with printf, the other sends printed
 * floats through the parser and prints them again. Their generators have fixed seeds, so a failing
 * value comes up again on the next run.
 */
#include "platform/core/format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "platform/core/core.h"

using namespace platform;

namespace {
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float qnan = std::numeric_limits<float>::quiet_NaN();
}  // namespace

TEST(Format, FloatGeneralForm) {
  struct Case {
    float value;
    const char* text;
  };
  // Seven significant digits are kept and trailing zeros dropped. The scientific form starts at
  // exponent 7 and below -4: 1234567 stays plain and 12345678 becomes 1.234568E+07, while 0.0001
  // stays plain and 0.00001 becomes 1E-05. Negative zero loses its sign.
  const Case cases[] = {
      {47.333332f, "47.33333"},
      {12.5f, "12.5"},
      {100.0f, "100"},
      {0.1f, "0.1"},
      {0.3f, "0.3"},
      {1.0f / 3.0f, "0.3333333"},
      {45.5f, "45.5"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {-1.5f, "-1.5"},
      {1234567.0f, "1234567"},
      {12345678.0f, "1.234568E+07"},
      {1e7f, "1E+07"},
      // An exact tie at the seventh digit goes away from zero (printf's %.6e would give 1.000000e+07).
      {10000005.0f, "1.000001E+07"},
      {0.0001f, "0.0001"},
      {1e-5f, "1E-05"},
      {-0.000012345f, "-1.2345E-05"},
      {3.4028235e38f, "3.402823E+38"},
      {1.401298e-45f, "1.401298E-45"},
      // No float lies close enough below a power of ten to carry at the seventh digit.
      {9999999.0f, "9999999"},
      {99999990.0f, "9.999999E+07"},
      {qnan, "NaN"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format::toString(c.value), c.text) << c.value;
}

TEST(Format, DoubleGeneralFormUsesFifteenDigits) {
  EXPECT_EQ(Format::toString(47.333333333333336), "47.3333333333333");
  EXPECT_EQ(Format::toString(0.1), "0.1");
  EXPECT_EQ(Format::toString(123456789012345.0), "123456789012345");
  EXPECT_EQ(Format::toString(1234567890123456.0), "1.23456789012346E+15");
  // The same float prints as 47.33333 through the float overload. Widened to double, its stored
  // error falls within the fifteen digits and becomes visible.
  EXPECT_EQ(Format::toString(static_cast<double>(47.333332f)), "47.3333320617676");
}

// Away from exact ties the general form must agree with C's %.7g, whose thresholds for the
// scientific form are the same; this sweeps every magnitude a float has.
TEST(Format, FloatGeneralFormMatchesPrintfAwayFromTies) {
  std::mt19937 gen(12345);
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    // Random bits, not random values, spread the sweep evenly over the exponents. They also yield
    // NaN, infinity and zero, which are skipped next because C spells some of them differently.
    float f = std::bit_cast<float>(static_cast<std::uint32_t>(gen()));
    if (!std::isfinite(f) || f == 0.0f) continue;
    char exact[200];
    std::snprintf(exact, sizeof exact, "%.60e", std::fabs(static_cast<double>(f)));
    // Drops the decimal point at index 1, so digits[0] to digits[6] are the seven kept digits and
    // digits[7] is the first one cut. For 10000005 the digits are 1000000 and then 5 followed by
    // zeros: an exact tie, where the two rounding rules differ.
    std::string digits = std::string(1, exact[0]) + std::string(exact + 2, 60);
    if (digits[7] == '5' && digits.find_first_not_of('0', 8) == std::string::npos) continue;
    char ref[64];
    std::snprintf(ref, sizeof ref, "%.7G", static_cast<double>(f));
    ASSERT_EQ(Format::toString(f), ref) << exact;
    ++checked;
  }
  // About one pattern in 256 is NaN or infinite, some 78 of 20000. The bound keeps the sweep from
  // passing because it skipped most of its values.
  EXPECT_GT(checked, 19000);
}

TEST(Format, GeneralFormReadsBackToTheSameText) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> share(0.0f, 100.0f);
  for (int i = 0; i < 5000; ++i) {
    float f = share(gen);
    std::string once = Format::toString(f);
    auto back = Format::parseFloat(once);
    ASSERT_TRUE(back) << once;
    // Compares texts, not floats: seven digits do not identify every float, so the value read back
    // may differ slightly from f.
    ASSERT_EQ(Format::toString(*back), once);
  }
}

TEST(Format, IntAndBool) {
  EXPECT_EQ(Format::toString(0), "0");
  EXPECT_EQ(Format::toString(-123456), "-123456");
  EXPECT_EQ(Format::toString(std::numeric_limits<int>::min()), "-2147483648");
  EXPECT_EQ(Format::toString(std::int64_t{9000000000}), "9000000000");
  EXPECT_EQ(Format::toString(true), "True");
  EXPECT_EQ(Format::toString(false), "False");
}

TEST(Format, ZeroPadded) {
  EXPECT_EQ(Format::padded(7), "07");
  EXPECT_EQ(Format::padded(12), "12");
  EXPECT_EQ(Format::padded(123), "123");
  EXPECT_EQ(Format::padded(0), "00");
  // The width counts digits, and the sign comes on top. It is a minimum, so 123 above is not cut.
  EXPECT_EQ(Format::padded(-5), "-05");
  EXPECT_EQ(Format::padded(3, 3), "003");
  EXPECT_EQ(Format::padded(std::numeric_limits<int>::min()), "-2147483648");

  struct Case {
    float value;
    const char* text;
  };
  // Floats are rounded to a whole number first, halves away from zero, and then padded: 2.5
  // becomes 3 and then 03. A negative value that rounds to zero loses its sign, and NaN and the
  // infinities are not padded.
  const Case floats[] = {
      {2.5f, "03"},  {-2.5f, "-03"}, {1.5f, "02"}, {2.4f, "02"},  {0.4f, "00"},
      {-0.4f, "00"}, {99.5f, "100"}, {7.0f, "07"}, {qnan, "NaN"}, {-inf, "-Infinity"},
  };
  for (const auto& c : floats) EXPECT_EQ(Format::padded(c.value), c.text) << c.value;
}

TEST(Format, FixedTwoDecimals) {
  struct Case {
    float value;
    const char* text;
  };
  // A float is reduced to seven significant digits before the decimals are rounded. So
  // 1.00499999523 becomes 1.005 and then 1.01, and 12345678 becomes 12345680.00.
  const Case cases[] = {
      {0.125f, "0.13"},  // printf gives 0.12
      {1.005f, "1.01"},  // printf gives 1.00: the float is 1.00499999523
      {2.675f, "2.68"},
      {-0.125f, "-0.13"},
      {3.0f, "3.00"},
      {0.995f, "1.00"},
      {0.004f, "0.00"},
      {-0.004f, "0.00"},
      {12345678.0f, "12345680.00"},
      {47.333332f, "47.33"},
      {inf, "Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format::fixed(c.value), c.text) << c.value;

  EXPECT_EQ(Format::fixed(3), "3.00");
  EXPECT_EQ(Format::fixed(-3, 1), "-3.0");
  EXPECT_EQ(Format::fixed(1.005), "1.01");  // double: reduced to 15 digits first
  EXPECT_EQ(Format::fixed(0.5f, 0), "1");
  EXPECT_EQ(Format::fixed(1.23456f, 4), "1.2346");
}

TEST(Format, ParseFloatAcceptsInvariantForms) {
  struct Case {
    const char* text;
    float value;
  };
  // Commas after the first digit are dropped without checking groups of three, so 1,2,3 reads as
  // 123. Values too large become infinity and values too small become zero; a zero mantissa stays
  // zero however large its exponent.
  const Case cases[] = {
      {"12.5", 12.5f},
      {" \t12.5\n", 12.5f},
      {"-1.5e3", -1500.0f},
      {"+.5", 0.5f},
      {"5.", 5.0f},
      {"1,234.5", 1234.5f},
      {"1,2,3", 123.0f},
      {"1E-3", 0.001f},
      {"47.33333", 47.33333f},
      {"-0", -0.0f},
      {"1e39", inf},
      {"-1e39", -inf},
      {"1e-50", 0.0f},
      {"0.000e999999999999", 0.0f},
      {"Infinity", inf},
      {"-Infinity", -inf},
  };
  for (const auto& c : cases) {
    auto v = Format::parseFloat(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
  }
  // Kept out of the table because NaN compares unequal even to itself.
  auto n = Format::parseFloat(" NaN ");
  ASSERT_TRUE(n);
  EXPECT_TRUE(std::isnan(*n));
  EXPECT_EQ(Format::parseDouble("0.1"), 0.1);
}

TEST(Format, ParseFloatRejectsWhatIsNoNumber) {
  // Spelling is case-sensitive: NaN is accepted above, but nan is not. A comma needs a digit
  // before it, and an exponent mark needs digits after it.
  for (const char* bad : {"", "   ", "abc", "1.2.3", ",5", "1e", "1e+", ".", "-", "+-1", "12,5x", "0x10",
                          "1 2", "nan", "12.5f", "1.5e3.2", "1..", "e5"}) {
    EXPECT_FALSE(Format::parseFloat(bad)) << '"' << bad << '"';
  }
}

TEST(Format, ParseInt) {
  EXPECT_EQ(Format::parseInt("42"), 42);
  EXPECT_EQ(Format::parseInt(" -7 "), -7);
  EXPECT_EQ(Format::parseInt("+3"), 3);
  EXPECT_EQ(Format::parseInt("2147483647"), 2147483647);
  EXPECT_EQ(Format::parseInt("-2147483648"), std::numeric_limits<int>::min());
  // Out-of-range values are refused, not clamped: 2147483648 is one above the largest int. Commas,
  // which parseFloat accepts, are refused here.
  for (const char* bad :
       {"2147483648", "-2147483649", "99999999999999999999", "", "-", "1.0", "1,000", "12a"})
    EXPECT_FALSE(Format::parseInt(bad)) << bad;
}

TEST(Format, SplitKeepsEmptyEntriesAndJoinUndoesIt) {
  using V = std::vector<std::string>;
  // There is one more entry than there are separators: the three commas here give four entries,
  // the last one empty. Keeping the empty ones lets join restore the exact text.
  EXPECT_EQ(Format::split("a,,b,", ','), (V{"a", "", "b", ""}));
  EXPECT_EQ(Format::split("", ','), (V{""}));
  EXPECT_EQ(Format::split(",#0=12.5,#2=47.33333", ','), (V{"", "#0=12.5", "#2=47.33333"}));
  EXPECT_EQ(Format::split("#2=30", '='), (V{"#2", "30"}));
  for (const char* s : {"", ",", "a,,b,", ",#0=1"}) EXPECT_EQ(Format::join(Format::split(s, ','), ","), s);
}
