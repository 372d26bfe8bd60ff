#include "base/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

bool IsBlankOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

const std::string kMicroUtf8 = "\xC2\xB5";
constexpr char kMicroByte = '\xB5';

std::string NormalizeMicro(std::string text) {
  // The search resumes behind the byte just put in, so a replacement is never matched again as
  // part of a new pair.
  for (auto at = text.find(kMicroUtf8); at != std::string::npos; at = text.find(kMicroUtf8, at + 1)) {
    text.replace(at, kMicroUtf8.size(), 1, kMicroByte);
  }
  return text;
}

// ParseWithPrefix splits at the first character refused here. No letter of PrefixFactor may be in
// this set, or it would be taken into the number.
bool IsNumberCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
}

}  // namespace

std::string FormatSignificant(double value, int significantDigits) {
  char text[kGeneralTextBytes];
  const int digits = std::clamp(significantDigits, 1, kGeneralMaxDigits);
  return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr);
}

std::size_t FormatGeneralTo(char* out, double value, int significantDigits) {
  const int digits = std::clamp(significantDigits, 1, kGeneralMaxDigits);
  if (!std::isfinite(value)) return static_cast<std::size_t>(std::to_chars(out, out + 8, value).ptr - out);
  if (value == 0.0) value = 0.0;  // no "-0."

  // The scientific form gives the rounded digits and the exponent after rounding, which decides the notation
  // (9999.6 at 4 digits is 1.e+004); the fixed form only moves the decimal point.
  char scientific[kGeneralTextBytes];
  const char* end =
      std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific, digits - 1).ptr;
  const char* mantissa = scientific;
  char* o = out;
  if (*mantissa == '-') {
    *o++ = '-';
    ++mantissa;
  }
  char significant[kGeneralMaxDigits];
  int count = 0;
  const char* at = mantissa;
  for (; at < end && *at != 'e'; ++at)
    if (*at != '.') significant[count++] = *at;
  int exponent = 0;
  if (at + 1 < end) std::from_chars(at + (at[1] == '+' ? 2 : 1), end, exponent);
  int kept = count;  // without the trailing zeros of the fraction
  const auto keepFrom = [&](int integerDigits) {
    while (kept > integerDigits && significant[kept - 1] == '0') --kept;
  };

  if (exponent < -4 || exponent >= digits) {
    keepFrom(1);
    *o++ = significant[0];
    *o++ = '.';
    for (int i = 1; i < kept; ++i) *o++ = significant[i];
    *o++ = 'e';
    *o++ = exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(exponent);
    if (magnitude < 100) *o++ = '0';
    if (magnitude < 10) *o++ = '0';
    return static_cast<std::size_t>(std::to_chars(o, out + kGeneralTextBytes, magnitude).ptr - out);
  }
  if (exponent >= 0) {
    keepFrom(exponent + 1);
    for (int i = 0; i <= exponent; ++i) *o++ = significant[i];
    *o++ = '.';
    for (int i = exponent + 1; i < kept; ++i) *o++ = significant[i];
    return static_cast<std::size_t>(o - out);
  }
  keepFrom(0);
  *o++ = '0';
  *o++ = '.';
  for (int i = -1; i > exponent; --i) *o++ = '0';
  for (int i = 0; i < kept; ++i) *o++ = significant[i];
  return static_cast<std::size_t>(o - out);
}

std::string FormatGeneral(double value, int significantDigits) {
  char text[kGeneralTextBytes];
  return std::string(text, FormatGeneralTo(text, value, significantDigits));
}

int ReadLeadingInteger(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsBlankOrLineEnd(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  long long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double ParseDecimal(const std::string& text) {
  std::size_t at = text.find_first_not_of(" \t\r\n");
  if (at == std::string::npos) return 0.0;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') {
    negative = text[at] == '-';
    ++at;
  }
  // from_chars takes neither a sign nor the words atof knows; the number characters exclude those anyway.
  if (at >= text.size() || !((text[at] >= '0' && text[at] <= '9') || text[at] == '.')) return 0.0;
  double value = 0.0;
  // Stops at the first character that does not continue the number, so "12abc" gives 12.
  const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves value alone when the number is out of range, so the result is set here:
    // "1e400" stays at HUGE_VAL, while the minus in the exponent of "1e-400" makes it 0.
    value = HUGE_VAL;
    // A tiny magnitude underflows to zero; from_chars reports both as out of range.
    const std::string part(text.data() + at, result.ptr);
    const auto e = part.find_first_of("eE");
    if (e != std::string::npos && part.find('-', e) != std::string::npos) value = 0.0;
  } else if (result.ec != std::errc()) {
    // Reached for a point without digits, which passes the check above but is no number.
    return 0.0;
  }
  // The sign is applied last, so it also holds for the overflow result: "-1e400" gives -HUGE_VAL.
  return negative ? -value : value;
}

// Case matters: 'M' is 1e6 and 'm' is 1e-3. The factor is left unchanged when the result is false.
bool PrefixFactor(char letter, double& factor) {
  switch (letter) {
    case 'T':
      factor = 1e12;
      return true;
    case 'G':
      factor = 1e9;
      return true;
    case 'M':
      factor = 1e6;
      return true;
    case 'k':
      factor = 1e3;
      return true;
    case 'm':
      factor = 1e-3;
      return true;
    case kMicroByte:
    case 'u':
      factor = 1e-6;
      return true;
    case 'n':
      factor = 1e-9;
      return true;
    case 'p':
      factor = 1e-12;
      return true;
    case 'f':
      factor = 1e-15;
      return true;
    case 'a':
      factor = 1e-18;
      return true;
    default:
      return false;
  }
}

SiPrefix SiPrefixFor(double magnitude) {
  static const SiPrefix kPrefixes[] = {{1e12, "T"}, {1e9, "G"},         {1e6, "M"},  {1e3, "k"},   {1.0, ""},
                                       {1e-3, "m"}, {1e-6, "\xC2\xB5"}, {1e-9, "n"}, {1e-12, "p"}, {1e-15, "f"}};
  const double a = std::fabs(magnitude);
  if (a == 0.0) return {1.0, " "};
  for (const auto& prefix : kPrefixes)
    if (a >= prefix.factor) return prefix;
  return {1e-18, "a"};
}

std::string FormatWithPrefix(double value, const std::string& unit) {
  const double sign = value < 0 ? -1.0 : 1.0;
  const double a = std::fabs(value);
  const SiPrefix chosen = SiPrefixFor(a);
  return FormatGeneral(sign * a / chosen.factor, 4) + " " + chosen.letter + unit;
}

bool ParseWithPrefix(const std::string& rawText, const std::string& rawUnit, double& value) {
  std::string text = NormalizeMicro(rawText);
  const std::string unit = NormalizeMicro(rawUnit);
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  if (text.empty()) return false;

  const auto end = std::find_if_not(text.begin(), text.end(), IsNumberCharacter);
  if (end == text.end()) {
    value = ParseDecimal(text);
    return true;
  }
  const auto numberLength = static_cast<std::size_t>(end - text.begin());
  // A text that starts with the prefix or unit counts as one of it: "mV" for unit "V" gives 0.001.
  const double number = numberLength == 0 ? 1.0 : ParseDecimal(text.substr(0, numberLength));
  const std::string rest = text.substr(numberLength);

  double factor = 1.0;
  // The unit is tested before a lone prefix, so with unit "m" the text "5m" is 5 and "5mm" is
  // 0.005. A rest that contains the unit but is more than one character longer is refused.
  if (rest.find(unit) != std::string::npos) {
    if (rest.size() == unit.size()) {
      value = number;
      return true;
    }
    if (rest.size() == unit.size() + 1 && PrefixFactor(rest[0], factor)) {
      value = number * factor;
      return true;
    }
    return false;
  }
  // A prefix without the unit is accepted as well: "2.5k" gives 2500.
  if (rest.size() == 1 && PrefixFactor(rest[0], factor)) {
    value = number * factor;
    return true;
  }
  return false;
}

std::string FormatPlain(double value, int significantDigits) {
  if (std::isnan(value)) return "nan";
  std::string text = FormatGeneral(value, significantDigits);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}
