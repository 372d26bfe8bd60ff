#include "base/NumericField.h"

#include <algorithm>
#include <cmath>

#include "base/NumberFormat.h"

NumericField::NumericField(Kind kind, double minimum, double maximum, std::string unit, int digits)
    : kind_(kind),
      minimum_(std::min(minimum, maximum)),
      maximum_(std::max(minimum, maximum)),
      unit_(std::move(unit)),
      digits_(digits) {}

NumericField NumericField::Integer(int minimum, int maximum) {
  return {Kind::Integer, double(minimum), double(maximum), {}, 0};
}

NumericField NumericField::Real(double minimum, double maximum, int significantDigits) {
  return {Kind::Real, minimum, maximum, {}, significantDigits};
}

NumericField NumericField::Text() { return {Kind::Text, 0.0, 0.0, {}, 0}; }

NumericField NumericField::RealWithUnit(const std::string& unit, double minimum, double maximum) {
  return {Kind::RealWithUnit, minimum, maximum, unit, 4};
}

double NumericField::Clamp(double value) const {
  if (kind_ == Kind::Text) return value;
  if (std::isnan(value)) return std::clamp(0.0, minimum_, maximum_);
  value = std::clamp(value, minimum_, maximum_);
  return kind_ == Kind::Integer ? std::trunc(value) : value;
}

std::string NumericField::Format(double value) const {
  switch (kind_) {
    case Kind::Integer:
      return std::to_string(static_cast<long long>(Clamp(value)));
    case Kind::Real:
      return FormatGeneral(value, digits_);
    case Kind::RealWithUnit:
      return FormatWithPrefix(value, unit_);
    case Kind::Text:
      break;
  }
  return {};
}

double NumericField::Parse(const std::string& text, double previous) const {
  switch (kind_) {
    case Kind::Integer:
    case Kind::Real:
      return Clamp(ParseDecimal(text));
    case Kind::RealWithUnit: {
      double value = previous;
      if (!ParseWithPrefix(text, unit_, value)) value = previous;
      return Clamp(value);
    }
    case Kind::Text:
      break;
  }
  return previous;
}
