/*
 * Runs the menu commands on the model's variables and functions as short dialogues: ask the guard,
 * ask for an index where one is needed, ask for a text or a confirmation, then call the model.
 * AskIndex and AskAndApply hold the steps the commands share. A cancelled prompt ends the command
 * silently, while a change the model refuses through its return value leads to a box. The variable
 * commands share one remembered index, so the entry chosen in one of them is offered by the next.
 */
#include "model/editor/ModelListCommands.h"

#include <algorithm>
#include <cmath>

#include "base/HostPort.h"
#include "base/NumberFormat.h"
#include "model/Model.h"
#include "model/ModelEditGuard.h"
#include "model/ModelKinetics.h"

ModelListCommands::ModelListCommands(Model& model, ModelKinetics& kinetics, HostPort& host, const ModelEditGuard& guard)
    : model_(model), kinetics_(kinetics), host_(host), guard_(guard) {}

void ModelListCommands::Failed(bool done, const char* message) {
  if (!done) host_.Sorry(message);
}

void ModelListCommands::AskAndApply(const std::string& prompt, const std::string& initial,
                                    const std::function<bool(const std::string&)>& apply) {
  const auto text = host_.PromptText(prompt, initial);
  // The test is whether there is an answer, not whether it holds anything: an empty text is passed
  // to apply, and the model decides on it.
  if (text) Failed(apply(*text), "Failed");
}

// With count 3 and remembered 5 the prompt offers 2. The answer 2 is returned, while -1, 1.5 and 3
// give nothing, without a message.
std::optional<int> ModelListCommands::AskIndex(const std::string& prompt, int remembered, int count,
                                               bool askWhenEmpty) {
  if (count <= 0 && !askWhenEmpty) return std::nullopt;
  // The remembered index can lie past the end after a removal, hence the clamp. The inner max
  // keeps the upper bound at 0 for an empty list, because std::clamp is undefined when its upper
  // bound is below its lower one.
  const auto answer = host_.PromptValue(prompt, std::clamp(remembered, 0, std::max(count - 1, 0)));
  // The checks run on the double, before the cast, since casting a number too large for int is
  // undefined. NaN is refused as well, because it differs from its own floor.
  if (!answer || *answer != std::floor(*answer) || *answer < 0 || *answer >= count) return std::nullopt;
  return static_cast<int>(*answer);
}

// --- variables

void ModelListCommands::AddVariable() {
  if (!guard_.Allows()) return;
  AskAndApply("new variable w[" + std::to_string(model_.NumberOfVariables()) + "]", "",
              [this](const std::string& text) { return model_.AddVariable(text); });
}

void ModelListCommands::EditVariable() {
  if (!guard_.Allows()) return;
  const auto k = AskIndex("variable to edit", lastVariable_, model_.NumberOfVariables(), false);
  if (!k) return;
  // Stored before the text prompt, so the choice is remembered even if that prompt is cancelled or
  // the text refused.
  lastVariable_ = *k;
  AskAndApply("wariable w[" + std::to_string(*k) + "]", model_.Variable(*k).text,
              [this, k = *k](const std::string& text) { return model_.ChangeVariable(k, text); });
}

void ModelListCommands::RemoveLastVariable() {
  // The empty list is tested first, so the command then ends without asking the guard.
  if (model_.NumberOfVariables() == 0 || !guard_.Allows()) return;
  if (!host_.Confirm("Are you sure to remove last variable?")) return;
  model_.RemoveLastVariable();
}

void ModelListCommands::RemoveVariable() {
  if (!guard_.Allows()) return;
  const auto k = AskIndex("variable to remove", lastVariable_, model_.NumberOfVariables(), false);
  if (!k || !host_.Confirm("Are you sure to delete variable?")) return;
  // Unlike in EditVariable, the index is remembered only once the removal is confirmed. It may
  // afterwards point past the shortened list, which AskIndex clamps at the next prompt.
  lastVariable_ = *k;
  Failed(model_.RemoveVariable(*k), "Cannot remove. Variable is probably used!!");
}

void ModelListCommands::InsertVariableBefore() {
  if (!guard_.Allows()) return;
  // The index must name an existing variable, so with 3 variables 0 to 2 are accepted. Appending
  // at the end is left to AddVariable.
  const auto k = AskIndex("insert variable before", lastVariable_, model_.NumberOfVariables(), true);
  if (!k) return;
  lastVariable_ = *k;
  AskAndApply("new variable w[" + std::to_string(*k) + "]", "",
              [this, k = *k](const std::string& text) { return model_.InsertVariable(k, text); });
}

// The voltage is remembered whatever happens next, and the index as soon as it is not negative, so
// both survive a failed attempt.
void ModelListCommands::ShowValue(int index, double voltageMv) {
  showValueVoltageMv_ = voltageMv;
  if (index < 0) return;
  lastVariable_ = index;
  if (!model_.IsReady()) {
    host_.Sorry("Model not ready");
    return;
  }
  // Setting the voltage writes the model's values, which a running simulation also writes.
  if (!guard_.Allows()) return;
  // The order matters: the voltage is set first, and IsComputed then reports on the state after
  // it. The bounds test protects the array access below, since index comes from the caller and has
  // only been checked for being negative.
  if (!kinetics_.SetVoltage(voltageMv, true) || index >= model_.NumberOfVariables() || !model_.IsComputed()) {
    host_.Sorry("Error");
    return;
  }
  host_.MessageBox("value", FormatGeneral(model_.VariableValues()[static_cast<std::size_t>(index)], 6));
}

// --- functions

void ModelListCommands::AddFunction() {
  if (!guard_.Allows()) return;
  AskAndApply("new function func[" + std::to_string(model_.NumberOfFunctions()) + "]", "",
              [this](const std::string& text) { return model_.AddFunction(text); });
}

void ModelListCommands::RemoveLastFunction() {
  if (model_.NumberOfFunctions() == 0 || !guard_.Allows()) return;
  if (!host_.Confirm("Are you sure to remove last function?")) return;
  model_.RemoveLastFunction();
}

void ModelListCommands::EditFunction() {
  // Works like EditVariable but with its own remembered index, so moving between the two menus
  // does not mix their positions.
  if (!guard_.Allows()) return;
  const auto k = AskIndex("function to edit", lastFunction_, model_.NumberOfFunctions(), false);
  if (!k) return;
  lastFunction_ = *k;
  AskAndApply("function f[" + std::to_string(*k) + "]", model_.Function(*k).text,
              [this, k = *k](const std::string& text) { return model_.ChangeFunction(k, text); });
}

// There is a single current function, so no index is asked for and the prompt starts from its
// present text.
void ModelListCommands::EditCurrentFunction() {
  if (!guard_.Allows()) return;
  AskAndApply("transporter/gating current function ", model_.CurrentFunction().text,
              [this](const std::string& text) { return model_.SetCurrentFunction(text); });
}
