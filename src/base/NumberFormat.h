#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Numbers in texts, independent of the process locale (the UI toolkit may set LC_NUMERIC).

// The number rounded to significantDigits (at least 1) significant digits, trailing zeros of the fraction
// dropped, an integral value keeping its decimal point ("1."). Exponent notation, as "1.5e-005", when the
// decimal exponent is below -4 or not below significantDigits.
std::string FormatGeneral(double value, int significantDigits);
// The same without the decimal point of an integral value ("80", "-0.5", "1.e+300"), for messages.
std::string FormatPlain(double value, int significantDigits);

// The same text written into out, for writers that format many numbers; returns its length (no terminator).
// out holds at least kGeneralTextBytes characters; significantDigits above kGeneralMaxDigits count as that many.
constexpr int kGeneralMaxDigits = 40;
constexpr std::size_t kGeneralTextBytes = kGeneralMaxDigits + 16;
std::size_t FormatGeneralTo(char* out, double value, int significantDigits);
// Up to significantDigits (at least 1) significant digits without trailing zeros or a trailing decimal point, in
// exponent notation as C's "%g" writes it ("21", "123456.79", "1e+300", "nan").
std::string FormatSignificant(double value, int significantDigits);

// The ordinary decimal text-to-real conversion: the longest leading part that reads as a number, 0 when
// there is none. Leading blanks and a sign are accepted.
double ParseDecimal(const std::string& text);

// The standard integer conversion: leading blanks skipped, an optional sign, then the leading digits;
// 0 when there are none. Values beyond the int range saturate instead of overflowing.
int ReadLeadingInteger(std::string_view text);

// The SI prefix FormatWithPrefix gives a magnitude: the largest factor from "T" to "f" not above it, "a" below
// that, and for 0 the factor 1 with a blank as its letter.
struct SiPrefix {
  double factor;
  const char* letter;  // UTF-8
};
SiPrefix SiPrefixFor(double magnitude);

// The value scaled into 1 <= |x| < 1000 by an SI prefix, four significant digits, then " ", the prefix
// letter and the unit: 1500 with "Ohm" gives "1.5 kOhm". Zero gets a blank for its letter ("0.  V").
// The micro prefix is written as the character U+00B5 in UTF-8.
std::string FormatWithPrefix(double value, const std::string& unit);

// Reads "5mV", "2.5 k", "mV" or "7" for unit "V"; blanks anywhere are ignored. Accepts "u", the byte 0xB5
// and U+00B5 in UTF-8 for micro. On failure value is left unchanged.
bool ParseWithPrefix(const std::string& text, const std::string& unit, double& value);

// Factor of an SI prefix letter; false for a character that is no prefix.
bool PrefixFactor(char letter, double& factor);
