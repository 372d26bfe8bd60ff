#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/Model.h"
#include "model/ModelValueCheck.h"

// The line-oriented model text: the current-function header, then the sections "FUNCTIONS:",
// "VARIABLES:", "STATES:", "RATES:" and "PARAMETERS:" in this order.
class ModelText {
 public:
  static std::vector<std::string> Print(const Model& model);
  // Resets the model's structure and applies the lines to it directly; Model::ApplyModelText goes through
  // a scratch model first.
  static ModelTextResult Apply(Model& model, const std::vector<std::string>& lines);

 private:
  enum class Outcome { Taken, SectionEnds, Failed };

  ModelText(Model& model, const std::vector<std::string>& lines) : model_(model), lines_(lines) {}

  bool ApplySections();
  // Advances past blank lines; false when the lines have run out.
  bool SkipBlankLines();
  std::string_view Current() const;
  // Applies lines with `parse` until one ends the section; false when a line fails.
  template <typename Parse>
  bool ApplySection(Parse parse);

  Outcome FunctionLine(std::string_view line);
  Outcome VariableLine(std::string_view line);
  Outcome StateLine(std::string_view line);
  Outcome RateLine(std::string_view line);
  Outcome ParameterLine(std::string_view line);
  Outcome Fail(const std::string& message);
  // After the whole text of a valid model: a state or rate formula that no voltage makes usable, or initial
  // probabilities that are all 0, fails the text at the line of that state or rate.
  bool CheckValues();
  std::size_t LineOfValue(const UnusableValue& unusable) const;

  Model& model_;
  const std::vector<std::string>& lines_;
  std::size_t line_ = 0;
  bool headerSeen_ = false;
  std::vector<std::size_t> stateLines_;  // the line of each state
  struct DefinedRate {
    int from;
    int to;
    std::size_t line;
  };
  std::vector<DefinedRate> rateLines_;
};
