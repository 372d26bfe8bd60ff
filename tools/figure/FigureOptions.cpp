/*
 * Turns the arguments of the figure command into a FigureOptions in one pass from left to right.
 * ParseFigureOptions matches each argument against the known options, lets ParseInt and ParseSize
 * check the numbers, and takes an argument without a leading dash as the data file. The first
 * mistake ends the pass with a text in error. Required arguments are checked only after the loop,
 * so they may come in any order.
 */
#include "FigureOptions.h"

#include <charconv>

namespace {

// The whole text must be a number within low and high: "12x", "+5" and an empty text fail, and
// value then keeps what it had.
bool ParseInt(const std::string& text, int low, int high, int& value) {
  int parsed = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (status != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

// Splits at the first x, so "800x600x2" fails on "600x2".
bool ParseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  return x != std::string::npos && ParseInt(text.substr(0, x), 100, 10000, width) &&
         ParseInt(text.substr(x + 1), 100, 10000, height);
}

}  // namespace

std::optional<FigureOptions> ParseFigureOptions(const std::vector<std::string>& arguments, std::string& error) {
  FigureOptions options;
  // Needed because "--series 1" stores 0, which is also the default.
  bool seriesGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    const std::string value = hasValue ? arguments[i + 1] : std::string();
    int number = 0;
    if (argument == "--series" || argument == "--sweep") {
      // Counted from 1 here but from 0 in the options: "--sweep 3" stores 2.
      if (!hasValue || !ParseInt(value, 1, 1000000, number)) {
        error = argument + " needs a number from 1";
        return std::nullopt;
      }
      (argument == "--series" ? options.series : options.sweep) = number - 1;
      seriesGiven = seriesGiven || argument == "--series";
      ++i;
    } else if (argument == "--dpi") {
      if (!hasValue || !ParseInt(value, 10, 2400, options.dpi)) {
        error = "--dpi needs a resolution from 10 to 2400";
        return std::nullopt;
      }
      ++i;
    } else if (argument == "--size") {
      if (!hasValue || !ParseSize(value, options.width, options.height)) {
        error = "--size needs WIDTHxHEIGHT, each from 100 to 10000";
        return std::nullopt;
      }
      ++i;
    } else if (argument == "-o") {
      if (!hasValue) {
        error = "-o needs a file name";
        return std::nullopt;
      }
      options.output = value;
      ++i;
    } else if (!argument.empty() && argument[0] == '-') {
      error = "unknown option " + argument;
      return std::nullopt;
    } else if (options.dataFile.empty()) {
      options.dataFile = argument;
    } else {
      error = "more than one data file";
      return std::nullopt;
    }
  }
  if (options.dataFile.empty() || !seriesGiven || options.output.empty()) {
    error = "a data file, --series and -o are required";
    return std::nullopt;
  }
  return options;
}
