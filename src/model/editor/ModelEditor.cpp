/*
 * Joins the parts of the model editor around one shared edit guard and carries out the commands
 * that belong to none of them. The Apply methods and ParseText ask the guard first, and a refusal
 * leaves model and settings as they were. Tables and text go into the model, while the integration
 * parameters go into the current settings set.
 */
#include "model/editor/ModelEditor.h"

#include "base/HostPort.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"
#include "settings/SettingsSets.h"

// Members are initialised in the order the class declares them, so guard_ must stay declared
// before the parts that receive it. Lists and controls keep a reference to it, which is also why a
// copied editor would not work.
ModelEditor::ModelEditor(Model& model, MarkovSimulator& simulator, SettingsSets& settings, HostPort& host)
    : model_(model),
      host_(host),
      settings_(settings),
      guard_(host),
      files_(model, host, guard_),
      diagram_(model, host, guard_),
      lists_(model, simulator.Kinetics(), host, guard_),
      controls_(model, settings, guard_) {}

bool ModelEditor::ModelWindowAvailable(int interfaceKind) {
  if (interfaceKind == kMarkovModelInterface) return true;
  host_.Sorry("Only possible for Markov Model Interface");
  return false;
}

bool ModelEditor::ApplyParameters(const ParameterTable& table) {
  if (!guard_.Allows()) return false;
  // The whole table is written, including entries the dialog does not show, so a parameter changed
  // in the model since Parameters() was called is overwritten.
  table.ApplyTo(model_);
  return true;
}

bool ModelEditor::ApplyInitialProbabilities(const InitialProbabilityTable& table) {
  if (!guard_.Allows()) return false;
  table.ApplyTo(model_);
  return true;
}

ModelTextWindow::ParseOutcome ModelEditor::ParseText(const std::string& text) {
  // A refused parse still returns the split lines, unmarked, so the caller can treat outcome.lines
  // alike in both cases.
  if (!guard_.Allows()) return {false, -1, ModelTextWindow::Lines(text)};
  host_.SetWaitCursor(true);
  ModelTextWindow::ParseOutcome outcome = ModelTextWindow::Parse(model_, host_, ModelTextWindow::Lines(text));
  host_.SetWaitCursor(false);
  return outcome;
}

double ModelEditor::ErrorTolerance() const { return settings_.Current().modelErrorTolerance; }

int ModelEditor::IterationsPerStep() const { return settings_.Current().modelIterationsPerStep; }

// Writes the same field as the Accuracy control of SimulatedCellControls, which therefore returns
// the new value at its next read.
bool ModelEditor::ApplyIntegrationParameters(double errorTolerance) {
  if (!guard_.Allows()) return false;
  // The dialog edits a copy that differs from the live settings only in this field.
  settings_.Current().modelErrorTolerance = errorTolerance;
  settings_.TakeUndoSnapshot();
  return true;
}
