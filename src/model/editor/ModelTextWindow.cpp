/*
 * Turns the window's text into lines, applies them to the model and reports the result. Parse
 * takes the lines by value and hands them back in the outcome, with one of them marked if the
 * error can be placed. Error positions are indices from 0 into that same vector, so the lines must
 * not be regrouped between the two steps.
 */
#include "model/editor/ModelTextWindow.h"

#include "base/HostPort.h"
#include "model/Model.h"
#include "model/ModelText.h"

std::vector<std::string> ModelTextWindow::Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\n\nb" gives "a", "" and "b", while "a\n" gives only "a" and an empty text gives no line at
  // all.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // The CR goes before the length is cut, so it does not count towards the limit.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
    // The text after the last line end is a line only when it holds something.
    if (end < text.size() || !line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

ModelTextWindow::ParseOutcome ModelTextWindow::Parse(Model& model, HostPort& host, std::vector<std::string> lines) {
  const ModelTextResult result = ModelText::ApplyModelText(model, lines);
  ParseOutcome outcome;
  outcome.success = result.success;
  if (result.success) {
    host.MessageBox("Parse result", "Successfully parsed and copied into model");
  } else {
    host.MessageBox("Parse result", result.message);
    // An error without a position in these lines leaves markedLine at -1 and the text unchanged;
    // the box is then the only report.
    if (result.errorLine >= 0 && result.errorLine < static_cast<int>(lines.size())) {
      outcome.markedLine = result.errorLine;
      lines[static_cast<std::size_t>(result.errorLine)].insert(0, kMarker);
    }
  }
  outcome.lines = std::move(lines);
  return outcome;
}
