#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/ModelValueCheck.h"

class Model;

// Outcome of applying a model text: on failure the index of the offending line and its message.
struct ModelTextResult {
  bool success = true;
  int errorLine = -1;
  std::string message;
};

// The line-oriented model text: the current-function header, then the sections "FUNCTIONS:",
// "VARIABLES:", "STATES:", "RATES:" and "PARAMETERS:" in this order.
class ModelText {
 public:
  static std::vector<std::string> PrintModelText(const Model& model);
  // Applied to a scratch model first; the model changes only when the whole text applies. On failure the
  // model keeps everything but its last text error.
  static ModelTextResult ApplyModelText(Model& model, const std::vector<std::string>& lines);

 private:
  enum class Outcome { Taken, SectionEnds, Failed };

  // Resets the model's structure and applies the lines to it directly.
  static ModelTextResult ApplyDirectly(Model& model, const std::vector<std::string>& lines);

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
