/*
 * Carries parameters and initial probabilities between the model and the dialogs' copies, and
 * parameter values to and from clipboard text. From copies whole arrays and ApplyTo writes them
 * back whole, so entries a dialog does not show travel along unchanged.
 */
#include "model/editor/ParameterTable.h"

#include <vector>

#include "base/NumberFormat.h"

namespace {

// CR LF, a lone CR and a lone LF each end one line. "1\r\n2\n\n3" gives "1" and "2": the empty
// line stops the reading, and the 3 is ignored.
std::vector<std::string> LinesUpToTheFirstEmpty(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end == start) break;
    lines.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

}  // namespace

ParameterTable ParameterTable::From(const Model& model) { return {model.Parameters(), model.FitFlags()}; }

void ParameterTable::ApplyTo(Model& model) const {
  model.Parameters() = values;
  model.FitFlags() = fitFlags;
}

std::string ParameterTable::ClipboardText() const {
  std::string text;
  for (int k = 0; k < Model::kTextParameterCount; ++k)
    text += FormatGeneral(values[static_cast<std::size_t>(k)], 10) + " \r\n";
  return text;
}

bool ParameterTable::Paste(const std::string& text) {
  const std::vector<std::string> lines = LinesUpToTheFirstEmpty(text);
  // Work is done on a copy that starts from the present values, so skipped lines leave their
  // parameter as it is. The fit flags are not touched.
  std::array<double, Model::kParameterCount> pasted = values;
  bool any = false;
  // The line number is the parameter number even when earlier lines were skipped. Reading goes on
  // past the shown parameters, up to the full array.
  for (std::size_t i = 0; i < lines.size() && i < pasted.size(); ++i) {
    const std::size_t first = lines[i].find_first_not_of(" \t");
    // The length counts from the first non-blank to the end of the line, trailing blanks included:
    // "0.5" and "12 " are read, "12" is skipped.
    if (first == std::string::npos || lines[i].size() - first < 3) continue;
    const std::size_t end = lines[i].find_first_of(" \t", first);
    pasted[i] = ParseDecimal(lines[i].substr(first, end == std::string::npos ? std::string::npos : end - first));
    any = true;
  }
  if (any) values = pasted;
  return any;
}

InitialProbabilityTable InitialProbabilityTable::From(const Model& model) {
  return {model.InitialProbabilityValues(), model.InitialProbabilityFitFlags()};
}

void InitialProbabilityTable::ApplyTo(Model& model) const {
  model.InitialProbabilityValues() = values;
  model.InitialProbabilityFitFlags() = fitFlags;
}
