/*
 * Turns a Model into lines of text and builds a Model back from such lines, section by section in
 * one fixed order. Reading runs twice: first on a scratch model, and on the caller's model only
 * when that succeeded, so a rejected text changes nothing there but the last error message. Within
 * a run, line_ is the shared cursor: ApplySections steps over the headers and ApplySection hands
 * each non-blank line to the function of its section, which takes it, ends the section or fails.
 * Messages travel through the model's last text error, and the place of an error is wherever line_
 * stands. The lines that defined states and rates are remembered, so that a value found unusable
 * after parsing can still be traced to its line.
 */
#include "model/ModelText.h"

#include <memory>

#include "base/NumberFormat.h"
#include "model/Model.h"
#include "model/TextScan.h"

namespace {

// Both spellings are accepted on reading; PrintModelText writes only kGatingHeader.
constexpr std::string_view kSpecialHeader = "SPECIAL CURRENT FUNCTION:";
constexpr std::string_view kGatingHeader = "TRANSPORTER-GATING CURRENT FUNCTION:";

// PARAMETERS: ends the states as well, so that a text without RATES: gets the message about the
// missing header from ApplySections instead of an error about a malformed state.
bool StartsSectionAfterStates(std::string_view line) {
  return StartsWithNoCase(line, "RATES:") || StartsWithNoCase(line, "PARAMETERS:");
}

// Position of c in text when it lies beyond the first character, else npos.
std::size_t FindAfterStart(std::string_view text, char c) {
  const std::size_t at = text.find(c);
  // A delimiter in first place means an empty field, so callers need one test for both a missing
  // delimiter and a missing field.
  return (at == std::string_view::npos || at == 0) ? std::string_view::npos : at;
}

// For "x = 0.5; y = 0.7": true when text starts with the letter and, after blanks, "="; value gets the
// text after "=" and blanks.
bool ReadCoordinateTag(std::string_view text, char letter, std::string_view& value) {
  if (!StartsWithNoCase(text, std::string_view(&letter, 1))) return false;
  text = TrimFront(text.substr(1));
  if (text.empty() || text[0] != '=') return false;
  // Written only on success, so a caller's earlier value survives a failed match. StateLine passes
  // a piece of value as text and value itself as the target, which works because text is a view
  // held by value.
  value = TrimFront(text.substr(1));
  return true;
}

}  // namespace

std::vector<std::string> ModelText::PrintModelText(const Model& model) {
  std::vector<std::string> lines;
  // Written even for an empty function: on reading, a header with nothing after it clears the
  // current function, while a text without the header keeps the one the model had.
  lines.push_back(std::string(kGatingHeader) + model.CurrentFunction().text);
  lines.push_back("FUNCTIONS:");
  for (int k = 0; k < model.NumberOfFunctions(); ++k)
    lines.push_back("FUNC[" + std::to_string(k) + "]=" + model.Function(k).text);
  lines.push_back("VARIABLES:");
  for (int k = 0; k < model.NumberOfVariables(); ++k)
    lines.push_back("w[" + std::to_string(k) + "]=" + model.Variable(k).text);
  lines.push_back("STATES:");
  for (int k = 0; k < model.NumberOfStates(); ++k) {
    const State& state = model.StateAt(k);
    // StateLine depends on this order of fields. It allows blanks before the '=' of sigma,
    // initprob, x and y, but "i=" must stay unbroken.
    lines.push_back("#" + std::to_string(k) + ";" + state.label + "; i=" + state.current.text +
                    "; sigma =" + state.sigma.text + "; initprob =" + state.initialProbability.text +
                    "; x = " + FormatGeneral(state.x, 8) + "; y = " + FormatGeneral(state.y, 8));
  }
  lines.push_back("RATES:");
  for (int from = 0; from < model.NumberOfStates(); ++from) {
    for (int to = 0; to < model.NumberOfStates(); ++to) {
      const Rate* rate = model.RateEntry(from, to);
      if (!rate) continue;
      std::string line = "FROM " + std::to_string(from) + " TO " + std::to_string(to);
      // RateLine compares the words between the brackets exactly, so a change to either flag here
      // must be made there too.
      if (rate->fast) line += " (FAST EQUILIBRIUM) ";
      if (!rate->active) line += " (NOT ACTIVE) ";
      lines.push_back(line + ":" + rate->formula.text);
    }
  }
  lines.push_back("PARAMETERS:");
  for (int k = 0; k < Model::kTextParameterCount; ++k)
    lines.push_back("a[" + std::to_string(k) +
                    "]=" + FormatGeneral(model.Parameters()[static_cast<std::size_t>(k)], 10));
  return lines;
}

// The trial run finds any error in the text before the caller's model is reset, as ApplyDirectly
// has no way back once it has called ResetStructure.
ModelTextResult ModelText::ApplyModelText(Model& model, const std::vector<std::string>& lines) {
  ModelTextResult result;
  {
    auto scratch = std::make_unique<Model>(model.Host());
    result = ApplyDirectly(*scratch, lines);
  }
  if (!result.success) {
    // The message was set on the scratch model, which is gone by now, so it is handed over to the
    // caller's model.
    model.SetLastTextError(result.message);
    return result;
  }
  // This run reports its own result. It can meet something the trial did not: without a header
  // line the model keeps its own current function, which the scratch model was never given.
  return ApplyDirectly(model, lines);
}

ModelTextResult ModelText::ApplyDirectly(Model& model, const std::vector<std::string>& lines) {
  ModelText text(model, lines);
  // Both switches are turned off again further down, also after a failed parse. Keep early returns
  // out of the stretch between, or the model would stay in this mode.
  model.SetApplyingText(true);
  model.SetUpdatesDeferred(true);
  model.ResetStructure();
  // An old message must not survive: ApplySections tests for an empty message to decide whether it
  // has to supply its own.
  model.SetLastTextError({});
  bool success = text.ApplySections();
  // A text without the header keeps the current function the model had.
  if (!text.headerSeen_ && !model.CurrentFunction().text.empty()) model.RecompileCurrentFunction();
  // The deferral is lifted before the single Update that follows all the lines, and CheckValues
  // needs that Update behind it.
  model.SetUpdatesDeferred(false);
  model.Update();
  // Values mean something only when every reference is valid; the reference check speaks for the others.
  if (success && model.IsValid()) success = text.CheckValues();
  model.SetApplyingText(false);

  ModelTextResult result;
  result.success = success;
  if (!success) {
    // An index into lines, counted from 0 and including blank lines.
    result.errorLine = static_cast<int>(text.line_);
    result.message = model.LastTextError();
  }
  return result;
}

bool ModelText::CheckValues() {
  if (const auto unusable = FindAlwaysUnusableValue(model_)) {
    line_ = LineOfValue(*unusable);
    Fail("Not a usable value at any voltage from -120 to 80 mV: " + unusable->Describe());
    return false;
  }
  if (InitialProbabilitiesAllZero(model_)) {
    // The error belongs to no single state, so the first state's line is reported.
    line_ = stateLines_.front();
    Fail("Every initial probability is 0: at least one state must have a positive one");
    return false;
  }
  return true;
}

// StateLine appends one entry for each accepted state and demands consecutive indexes, so a
// state's index is also its place in stateLines_. Rates may come in any order and are searched by
// their pair.
std::size_t ModelText::LineOfValue(const UnusableValue& unusable) const {
  if (unusable.source != UnusableValue::Source::Rate) return stateLines_[static_cast<std::size_t>(unusable.index)];
  for (const DefinedRate& rate : rateLines_)
    if (rate.from == unusable.index && rate.to == unusable.to) return rate.line;
  return line_;
}

// Needs line_ inside the text, so call it after SkipBlankLines returned true. The result is a view
// into lines_, not a copy.
std::string_view ModelText::Current() const { return TrimBoth(lines_[line_]); }

// Does not move when line_ is already on a non-blank line, so repeated calls do no harm. False
// means the end of the text.
bool ModelText::SkipBlankLines() {
  while (line_ < lines_.size() && Current().empty()) ++line_;
  return line_ < lines_.size();
}

// Returns the outcome so that a line function can set its message and leave in one statement;
// functions returning bool ignore it and return false themselves.
ModelText::Outcome ModelText::Fail(const std::string& message) {
  model_.SetLastTextError(message);
  return Outcome::Failed;
}

// The cursor moves on only after a line was taken. A line that ends the section is left for
// ApplySections to recognise as the next header, and a failed one stays current so that its number
// is reported. Running out of text ends a section successfully.
template <typename Parse>
bool ModelText::ApplySection(Parse parse) {
  while (SkipBlankLines()) {
    const Outcome outcome = (this->*parse)(Current());
    if (outcome == Outcome::Failed) return false;
    if (outcome == Outcome::SectionEnds) return true;
    ++line_;
  }
  return true;
}

// The text may stop before any section and still succeed, which is why each step starts with
// SkipBlankLines and returns true at the end.
bool ModelText::ApplySections() {
  if (!SkipBlankLines()) return true;
  for (const std::string_view header : {kSpecialHeader, kGatingHeader}) {
    if (!StartsWithNoCase(Current(), header)) continue;
    headerSeen_ = true;
    const std::string function(TrimBoth(Current().substr(header.size())));
    if (function.empty()) {
      model_.ClearCurrentFunction();
    } else if (!model_.SetCurrentFunction(function)) {
      Fail("Error assigning gating current current func");
      return false;
    }
    ++line_;
    break;
  }

  if (!SkipBlankLines()) return true;
  if (StartsWithNoCase(Current(), "FUNCTIONS:")) {
    ++line_;
    if (!ApplySection(&ModelText::FunctionLine)) return false;
  }

  if (!SkipBlankLines()) return true;
  if (StartsWithNoCase(Current(), "VARIABLES:")) {
    ++line_;
    if (!ApplySection(&ModelText::VariableLine)) return false;
  }

  if (!SkipBlankLines()) return true;
  // The header may be missing: the first state line can follow directly, and StateLine rejects
  // anything else.
  if (StartsWithNoCase(Current(), "STATES:")) ++line_;
  if (!ApplySection(&ModelText::StateLine)) return false;

  if (!SkipBlankLines()) return true;
  if (Current().size() >= 6 && !StartsWithNoCase(Current(), "RATES:")) {
    // Without a message of its own this failure would show whatever the last line left, normally nothing.
    if (model_.LastTextError().empty()) model_.SetLastTextError("Missing 'RATES:' before this line");
    return false;
  }
  ++line_;
  if (!ApplySection(&ModelText::RateLine)) return false;
  if (!SkipBlankLines()) return true;
  // Skipped without a test, because RateLine ends its section at no other line.
  ++line_;  // "PARAMETERS:"
  return ApplySection(&ModelText::ParameterLine);
}

ModelText::Outcome ModelText::FunctionLine(std::string_view line) {
  // The length test comes before the header test, so the header that ends a section must be longer
  // than the limit: VARIABLES: has 10 characters against 8 here, STATES: 7 against 5 in
  // VariableLine, PARAMETERS: 11 against 10 in RateLine.
  if (line.size() <= 8) return Fail("Function string to short: must be at least FUNC[.]=");
  if (!StartsWithNoCase(line, "FUNC[")) {
    // No other header ends this section, so a text with FUNCTIONS: needs VARIABLES: before its
    // states even when it has no variables.
    if (StartsWithNoCase(line, "VARIABLES:")) return Outcome::SectionEnds;
    return Fail("Function string must begin with 'FUNC['");
  }
  const std::string_view rest = TrimFront(line.substr(5));
  const std::size_t close = FindAfterStart(rest, ']');
  if (close == std::string_view::npos) return Fail("not found ']' in function string");
  // The index must equal the number of functions so far: FUNC[2] is accepted only when two exist.
  // Gaps, repeats and reordering are refused, since AddFunction is given no index.
  if (ReadLeadingInteger(rest.substr(0, close)) != model_.NumberOfFunctions())
    return Fail("Wrong index in function declaraton: must be incremental!");
  // Only the first '=' after the bracket separates, so the formula itself may contain further
  // ones.
  const std::size_t equals = rest.find('=', close + 1);
  if (equals == std::string_view::npos) return Fail("not found '=' in function string");
  if (!model_.AddFunction(std::string(rest.substr(equals + 1)))) return Fail("Error adding function string to model");
  return Outcome::Taken;
}

ModelText::Outcome ModelText::VariableLine(std::string_view line) {
  if (line.size() <= 5) return Fail("String too short: must be at least w[.]=");
  if (!StartsWithNoCase(line, "w[")) {
    if (StartsWithNoCase(line, "STATES:")) return Outcome::SectionEnds;
    return Fail("Variable must begin with 'w['");
  }
  const std::string_view rest = line.substr(2);
  const std::size_t close = FindAfterStart(rest, ']');
  if (close == std::string_view::npos) return Fail("not found ]");
  const int expected = model_.NumberOfVariables();
  if (ReadLeadingInteger(rest.substr(0, close)) != expected)
    return Fail("bad index invariable: expected: " + std::to_string(expected));
  const std::size_t equals = rest.find('=', close + 1);
  if (equals == std::string_view::npos) return Fail("Could not find '='");
  if (!model_.AddVariable(std::string(rest.substr(equals + 1)))) return Fail("Error adding variable to model");
  return Outcome::Taken;
}

ModelText::Outcome ModelText::StateLine(std::string_view line) {
  std::string_view s = line;
  // Both headers are shorter than 27 characters, so they have to be recognised before the line is
  // turned down for its length.
  if (s.size() < 27) {
    if (StartsSectionAfterStates(s)) return Outcome::SectionEnds;
    return Fail("");
  }
  if (s[0] != '#') {
    if (StartsSectionAfterStates(s)) return Outcome::SectionEnds;
    return Fail("State must begin with '#'");
  }
  s.remove_prefix(1);
  std::size_t semicolon = FindAfterStart(s, ';');
  if (semicolon == std::string_view::npos) return Fail("Could not find ';'");
  const int expected = model_.NumberOfStates();
  if (ReadLeadingInteger(s.substr(0, semicolon)) != expected)
    return Fail("Bad state index. Expected: " + std::to_string(expected));
  s.remove_prefix(semicolon + 1);

  // Takes the text up to the next ';' (which must not stand first) and trims what follows.
  const auto takeField = [&s](std::string_view& field) {
    const std::size_t end = FindAfterStart(s, ';');
    if (end == std::string_view::npos) return false;
    field = s.substr(0, end);
    s = TrimFront(s.substr(end + 1));
    return true;
  };
  State state;
  std::string_view field;
  if (!takeField(field)) return Fail("Could not find ';' after state index");
  state.label = std::string(field);

  if (s.size() < 21) return Fail("A: state string too short must be at least '#.;i=.;sigma=.'");
  if (!StartsWithNoCase(s, "i")) return Fail("Missing token 'i' in state string");
  s.remove_prefix(1);
  if (s.empty() || s[0] != '=') return Fail("Missing token '=' in state string");
  s.remove_prefix(1);
  if (!takeField(field)) return Fail("Could not find ';' after 'i='");
  state.current.text = std::string(field);

  // The letter opening these messages, A to F, tells which length test failed. The tests also keep
  // the substr and s[0] that follow within the text.
  if (s.size() < 17) return Fail("B state string too short must be at least '#.;i=.;sigma=.;initprob=.'");
  if (!StartsWithNoCase(s, "sigma")) return Fail("Missing token 'sigma' in state string");
  s = TrimFront(s.substr(5));
  if (s.size() < 13) return Fail("C state string too short must be at least '#.;i=.;sigma=.;initprob=.'");
  if (s[0] != '=') return Fail("Missing token 'sigma=' in state string");
  s = TrimFront(s.substr(1));
  if (s.size() < 12) return Fail("D state string too short must be at least '#.;i=.;sigma=.;initprob=.'");
  if (!takeField(field)) return Fail("Could not find ';' after 'i='");
  state.sigma.text = std::string(field);

  if (s.size() < 11) return Fail("E state string too short must be at least '#.;i=.;sigma=.;initprob=.'");
  if (!StartsWithNoCase(s, "initprob")) return Fail("Missing token 'initprob' in state string");
  s = TrimFront(s.substr(8));
  if (s.size() < 2) return Fail("F state string too short must be at least '#.;i=.;sigma=.;initprob=.'");
  if (s[0] != '=') return Fail("Missing token 'initprob=' in state string");
  s = TrimFront(s.substr(1));

  // Coordinates are optional and stay at 0.5 when absent. y is looked for only after an x that
  // ends in ';'.
  std::string_view xText = "0.5";
  std::string_view yText = "0.5";
  const std::size_t end = FindAfterStart(s, ';');
  if (end == std::string_view::npos) {
    state.initialProbability.text = std::string(s);
  } else {
    state.initialProbability.text = std::string(s.substr(0, end));
    std::string_view coordinates = TrimFront(s.substr(end + 1));
    std::string_view value;
    // For "x = 0.25; y = 0.75" value becomes "0.25; y = 0.75", the ';' is found at 4, and xText is
    // "0.25"; the second call then leaves "0.75" in value.
    if (ReadCoordinateTag(coordinates, 'x', value)) {
      const std::size_t xEnd = FindAfterStart(value, ';');
      if (xEnd == std::string_view::npos) {
        xText = value;
      } else {
        xText = value.substr(0, xEnd);
        if (ReadCoordinateTag(TrimFront(value.substr(xEnd + 1)), 'y', value)) yText = value;
      }
    }
  }
  state.x = ParseDecimal(std::string(xText));
  state.y = ParseDecimal(std::string(yText));
  if (model_.AddState(state) < 0) return Fail("Could not add state to model");
  // Recorded only once the model has accepted the state, which keeps the list in step with the
  // state indexes for LineOfValue.
  stateLines_.push_back(line_);
  return Outcome::Taken;
}

ModelText::Outcome ModelText::RateLine(std::string_view line) {
  if (line.size() <= 10) return Fail("rate string to short. Minimum 'FROM.TO.:.'");
  if (!StartsWithNoCase(line, "FROM")) {
    if (EqualsNoCase(line, "PARAMETERS:")) return Outcome::SectionEnds;
    return Fail("Rate string does not start with 'FROM'");
  }
  const int states = model_.NumberOfStates();
  // The upper-case copy serves only to find tokens; indexes and formula are cut from the original,
  // so the formula keeps its case. Positions are shared between the two, which relies on UpperCase
  // keeping the length.
  const std::string upper = UpperCase(line);
  const std::size_t to = upper.find("TO", 4);
  if (to == std::string::npos || to == 4) return Fail("Token 'TO' not found in rate string ");
  const int from = ReadLeadingInteger(line.substr(4, to - 4));
  if (from < 0) return Fail("first index in rate string <0");
  if (from >= states) return Fail("first index in rate string >= NS");

  std::string rest(line.substr(to + 2));
  const std::string upperRest = upper.substr(to + 2);
  std::size_t colon = upperRest.find(':');
  if (colon == std::string::npos) return Fail("Token ':' not found in rate string");
  bool fast = false;
  bool active = true;
  const std::size_t firstOpen = upperRest.find('(');
  // A bracket after the colon belongs to the formula. With no bracket at all firstOpen is npos,
  // the largest value, and the test fails as well.
  if (firstOpen < colon) {
    std::size_t open = firstOpen;
    // Up to two flags are read, in either order.
    for (int pair = 0; pair < 2 && open < colon; ++pair) {
      const std::size_t close = upperRest.find(')', open + 1);
      if (close == std::string::npos) return Fail("Token ')' not found in rate string");
      if (close > colon) return Fail("Token ')' after ':' in rate string");
      const std::string_view flag = std::string_view(upperRest).substr(open + 1, close - open - 1);
      if (flag == "FAST EQUILIBRIUM") {
        fast = true;
      } else if (flag == "NOT ACTIVE") {
        active = false;
      } else {
        return Fail("Bad rate string");
      }
      open = upperRest.find('(', close + 1);
    }
    // Cuts the flags out so that the colon follows the index: " 1 (NOT ACTIVE) :a[0]" has the
    // bracket at 3 and the colon at 16, and becomes " 1 :a[0]" with the colon at 3. From here on
    // positions in upperRest no longer fit rest.
    rest.erase(firstOpen, colon - firstOpen);
    colon = firstOpen;
  }
  if (colon < 1) return Fail("Token ':' not found in rate string ");
  const int target = ReadLeadingInteger(std::string_view(rest).substr(0, colon));
  if (target < 0) return Fail("second index in rate string <0");
  if (target >= states) return Fail("second index in rate string >= NS");
  if (target == from) return Fail("second index = first index in rate string");
  // Refusing a second definition also keeps each pair unique in rateLines_, so LineOfValue finds
  // the right line.
  if (model_.RateEntry(from, target)) return Fail("this transition has already been defined");
  const std::string formula(TrimBoth(std::string_view(rest).substr(colon + 1)));
  if (formula.empty()) return Fail("rate string too short");
  if (!model_.SetRate(from, target, formula, fast, active)) return Fail("Could not add rate to model");
  rateLines_.push_back({from, target, line_});
  return Outcome::Taken;
}

// This is the last section, so no header ends it and it runs to the end of the text. Indexes may
// come in any order, and a repeated one overwrites the earlier value.
ModelText::Outcome ModelText::ParameterLine(std::string_view line) {
  if (line.size() <= 5) return Fail("parameter string to short. Minimum 'A[0]=0'");
  if (!StartsWithNoCase(line, "A[")) return Fail("parameter string does not start with 'A['");
  // The position counts from after "a[", so it is also the length of the index: in "a[12]=3" it is
  // 2, and the next line reads "12".
  const std::size_t close = FindAfterStart(line.substr(2), ']');
  if (close == std::string_view::npos) return Fail("Token ']' not found in parameter string ");
  const int index = ReadLeadingInteger(line.substr(2, close));
  if (index < 0) return Fail("index in parameter string <0");
  if (index >= Model::kTextParameterCount) return Fail("index in parameter string > 35");
  const std::size_t equals = FindAfterStart(line, '=');
  if (equals == std::string_view::npos) return Fail("Token '=' not found in parameter string ");
  model_.Parameters()[static_cast<std::size_t>(index)] = ParseDecimal(std::string(line.substr(equals + 1)));
  return Outcome::Taken;
}
