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

std::optional<int> ModelListCommands::AskIndex(const std::string& prompt, int remembered, int count,
                                               bool askWhenEmpty) {
  if (count <= 0 && !askWhenEmpty) return std::nullopt;
  const auto answer = host_.PromptValue(prompt, std::clamp(remembered, 0, std::max(count - 1, 0)));
  if (!answer || *answer != std::floor(*answer) || *answer < 0 || *answer >= count) return std::nullopt;
  return static_cast<int>(*answer);
}

// --- variables

void ModelListCommands::AddVariable() {
  if (!guard_.Allows()) return;
  const auto text = host_.PromptText("new variable w[" + std::to_string(model_.NumberOfVariables()) + "]", "");
  if (!text) return;
  Failed(model_.AddVariable(*text), "Failed");
}

void ModelListCommands::EditVariable() {
  if (!guard_.Allows()) return;
  const auto k = AskIndex("variable to edit", lastVariable_, model_.NumberOfVariables(), false);
  if (!k) return;
  lastVariable_ = *k;
  const auto text = host_.PromptText("wariable w[" + std::to_string(*k) + "]", model_.Variable(*k).text);
  if (!text) return;
  Failed(model_.ChangeVariable(*k, *text), "Failed");
}

void ModelListCommands::RemoveLastVariable() {
  if (model_.NumberOfVariables() == 0 || !guard_.Allows()) return;
  if (!host_.Confirm("Are you sure to remove last variable?")) return;
  model_.RemoveLastVariable();
}

void ModelListCommands::RemoveVariable() {
  if (!guard_.Allows()) return;
  const auto k = AskIndex("variable to remove", lastVariable_, model_.NumberOfVariables(), false);
  if (!k || !host_.Confirm("Are you sure to delete variable?")) return;
  lastVariable_ = *k;
  Failed(model_.RemoveVariable(*k), "Cannot remove. Variable is probably used!!");
}

void ModelListCommands::InsertVariableBefore() {
  if (!guard_.Allows()) return;
  const auto k = AskIndex("insert variable before", lastVariable_, model_.NumberOfVariables(), true);
  if (!k) return;
  lastVariable_ = *k;
  const auto text = host_.PromptText("new variable w[" + std::to_string(*k) + "]", "");
  if (!text) return;
  Failed(model_.InsertVariable(*k, *text), "Failed");
}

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
  if (!kinetics_.SetVoltage(voltageMv, true) || index >= model_.NumberOfVariables() || !model_.IsComputed()) {
    host_.Sorry("Error");
    return;
  }
  host_.MessageBox("value", FormatGeneral(model_.VariableValues()[static_cast<std::size_t>(index)], 6));
}

// --- functions

void ModelListCommands::AddFunction() {
  if (!guard_.Allows()) return;
  const auto text = host_.PromptText("new function func[" + std::to_string(model_.NumberOfFunctions()) + "]", "");
  if (!text) return;
  Failed(model_.AddFunction(*text), "Failed");
}

void ModelListCommands::RemoveLastFunction() {
  if (model_.NumberOfFunctions() == 0 || !guard_.Allows()) return;
  if (!host_.Confirm("Are you sure to remove last function?")) return;
  model_.RemoveLastFunction();
}

void ModelListCommands::EditFunction() {
  if (!guard_.Allows()) return;
  const auto k = AskIndex("function to edit", lastFunction_, model_.NumberOfFunctions(), false);
  if (!k) return;
  lastFunction_ = *k;
  const auto text = host_.PromptText("function f[" + std::to_string(*k) + "]", model_.Function(*k).text);
  if (!text) return;
  Failed(model_.ChangeFunction(*k, *text), "Failed");
}

void ModelListCommands::EditCurrentFunction() {
  if (!guard_.Allows()) return;
  const auto text = host_.PromptText("transporter/gating current function ", model_.CurrentFunction().text);
  if (!text) return;
  Failed(model_.SetCurrentFunction(*text), "Failed");
}
