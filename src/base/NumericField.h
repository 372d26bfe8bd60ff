#pragma once

#include <string>

// The rule of a numeric edit box (QuarbelText): what it holds, how it shows the value and how a typed
// text becomes the stored value. Out-of-range values are clamped to the nearest bound.
class NumericField {
 public:
  enum class Kind {
    Integer,       // whole numbers within the range
    Real,          // shown with 6 significant digits
    Text,          // free text, no value
    RealWithUnit,  // shown with an SI prefix and the unit, read back accepting a prefix
  };

  static NumericField Integer(int minimum, int maximum);
  static NumericField Real(double minimum, double maximum, int significantDigits = 6);
  static NumericField Text();
  static NumericField RealWithUnit(const std::string& unit, double minimum, double maximum);

  Kind GetKind() const { return kind_; }
  const std::string& Unit() const { return unit_; }
  double Minimum() const { return minimum_; }
  double Maximum() const { return maximum_; }

  double Clamp(double value) const;
  std::string Format(double value) const;
  // The value the text stands for; previous is kept where the text cannot be read (unit kind).
  double Parse(const std::string& text, double previous) const;

 private:
  NumericField(Kind kind, double minimum, double maximum, std::string unit, int digits);

  Kind kind_;
  double minimum_;
  double maximum_;
  std::string unit_;
  int digits_;
};
