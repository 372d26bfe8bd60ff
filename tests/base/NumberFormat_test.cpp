/*
 * Checks the conversion between numbers and text, with and without unit prefixes. FormatGeneral
 * and ParseDecimal handle plain numbers, FormatWithPrefix and ParseWithPrefix add a scale letter
 * and a unit. Tables fix the exact wording, and separate tests send values through a formatter and
 * its parser to show that the two agree.
 */
#include "base/NumberFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The micro sign as its two UTF-8 bytes.
const std::string kMicro = "\xC2\xB5";
}

TEST(NumberFormat, GeneralFormatTable) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  // Digits are significant digits; trailing zeros go but the point stays, and an exponent has at
  // least three digits. The form is chosen after rounding: at 4 digits 999.99 becomes 1000., which
  // still fits, while 9999.6 rounds to 10000 and needs an exponent.
  const Case cases[] = {
      {1.0, 4, "1."},
      {1.5, 4, "1.5"},
      {-2.0, 4, "-2."},
      {0.0, 4, "0."},
      {-0.0, 4, "0."},
      {1.5e-5, 4, "1.5e-005"},
      {1e-5, 4, "1.e-005"},
      {-1.5e-5, 5, "-1.5e-005"},
      {0.0001, 4, "0.0001"},
      {0.00012345, 3, "0.000123"},
      {123.456, 4, "123.5"},
      {999.99, 4, "1000."},
      {9999.6, 4, "1.e+004"},
      {12345.0, 7, "12345."},
      {1.25e10, 4, "1.25e+010"},
      {1e200, 3, "1.e+200"},
      {3.14159265, 7, "3.141593"},
      {2.6, 1, "3."},
      {0.1, 6, "0.1"},
      {1234567.0, 6, "1.23457e+006"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatGeneral(c.value, c.digits), c.text) << c.value << " at " << c.digits;
  }
}

TEST(NumberFormat, GeneralFormatReadsBack) {
  // These values have at most six significant digits, so formatting loses nothing.
  for (const double value : {1.0, 1.5e-5, 1e-5, -273.15, 6.02214e23, 0.000123}) {
    EXPECT_DOUBLE_EQ(ParseDecimal(FormatGeneral(value, 6)), value);
  }
}

TEST(NumberFormat, DecimalConversionTakesTheLeadingNumber) {
  // Reading stops at the first character that cannot continue the number, so an e without digits
  // is dropped and text without a leading number gives 0. A result too small for a double becomes
  // 0, one too large a huge value.
  EXPECT_DOUBLE_EQ(ParseDecimal("  -2.5e3xyz"), -2500.0);
  EXPECT_DOUBLE_EQ(ParseDecimal("+.5"), 0.5);
  EXPECT_DOUBLE_EQ(ParseDecimal("1e"), 1.0);
  EXPECT_DOUBLE_EQ(ParseDecimal("1.e-005"), 1e-5);
  EXPECT_DOUBLE_EQ(ParseDecimal("abc"), 0.0);
  EXPECT_DOUBLE_EQ(ParseDecimal("--1"), 0.0);
  EXPECT_DOUBLE_EQ(ParseDecimal(""), 0.0);
  EXPECT_DOUBLE_EQ(ParseDecimal("1e-999"), 0.0);
  EXPECT_GT(ParseDecimal("1e999"), 1e300);
}

TEST(NumberFormat, FormatWithPrefixTable) {
  struct Case {
    double value;
    const char* unit;
    std::string text;
  };
  // The prefix is chosen before rounding: 999.99 stays in Hz and shows as 1000., while 1000.0
  // becomes 1. kHz. Below atto no smaller prefix follows, so 1e-25 keeps an exponent. An empty
  // unit still leaves the blank behind the number.
  const Case cases[] = {
      {0.0000123, "A", "12.3 " + kMicro + "A"},
      {1500.0, "Ohm", "1.5 kOhm"},
      {0.0, "V", "0.  V"},
      {-0.002, "A", "-2. mA"},
      {999.99, "Hz", "1000. Hz"},
      {1000.0, "Hz", "1. kHz"},
      {1.0, "V", "1. V"},
      {2.5e12, "Ohm", "2.5 TOhm"},
      {3e9, "Ohm", "3. GOhm"},
      {4.7e6, "Ohm", "4.7 MOhm"},
      {5e-9, "A", "5. nA"},
      {12e-12, "F", "12. pF"},
      {3e-15, "C", "3. fC"},
      {2e-16, "C", "200. aC"},
      {1e-25, "C", "1.e-007 aC"},
      {123.456, "", "123.5 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatWithPrefix(c.value, c.unit), c.text) << c.value;
  }
}

TEST(NumberFormat, ParseWithPrefixTable) {
  struct Case {
    const char* text;
    const char* unit;
    bool ok;
    double value;
  };
  // Blanks are ignored even between digits, the unit may be missing, and a prefix without a number
  // counts as 1, so mV is 0.001. Micro is accepted as u, as the single byte B5 or as UTF-8. Those
  // literals are split before F and A because both are hex digits and would extend the escape.
  const Case cases[] = {
      {"5mV", "V", true, 0.005},
      {"2.5 k", "V", true, 2500.0},
      {"mV", "V", true, 0.001},
      {"7", "V", true, 7.0},
      {"3 volts", "V", false, 0.0},
      {"1.5MOhm", "Ohm", true, 1.5e6},
      {"1.5MOhm", "V", false, 0.0},
      {"4u", "F", true, 4e-6},
      {"4\xB5"
       "F",
       "F", true, 4e-6},
      {"4\xC2\xB5"
       "F",
       "F", true, 4e-6},
      {"12.3 \xC2\xB5"
       "A",
       "A", true, 12.3e-6},
      {" 1 0 ", "V", true, 10.0},
      {"", "V", false, 0.0},
      {"   ", "V", false, 0.0},
      {"5V", "V", true, 5.0},
      {"5x", "V", false, 0.0},
      {"5xV", "V", false, 0.0},
      {"5Vm", "V", false, 0.0},
      {"2 TOhm", "Ohm", true, 2e12},
      {"1e-3G", "Hz", true, 1e6},
      {"3a", "C", true, 3e-18},
      {"-2 pA", "A", true, -2e-12},
  };
  for (const auto& c : cases) {
    // No case expects -99, so a failed parse that still wrote a result would be noticed.
    double value = -99.0;
    EXPECT_EQ(ParseWithPrefix(c.text, c.unit, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(value, c.value, std::abs(c.value) * 1e-12) << c.text;
    } else {
      EXPECT_EQ(value, -99.0) << c.text << ": the value is only written on success";
    }
  }
}

TEST(NumberFormat, PrefixTextsReadBack) {
  for (const double value : {1.5e-5, 2.2e3, -4.7e-12, 33e6, 0.5, 7e-17}) {
    double parsed = 0;
    ASSERT_TRUE(ParseWithPrefix(FormatWithPrefix(value, "Ohm"), "Ohm", parsed)) << value;
    // The text holds about four digits, so the tolerance is a thousandth of the value.
    EXPECT_NEAR(parsed, value, std::abs(value) * 1e-3);
  }
}
