#pragma once

#include <string>
#include <vector>

#include "model/ModelEditGuard.h"
#include "model/ModelFileCommands.h"
#include "model/ModelText.h"
#include "model/editor/DiagramCommands.h"
#include "model/editor/ModelListCommands.h"
#include "model/editor/ModelTextWindow.h"
#include "model/editor/ParameterTable.h"
#include "model/editor/SimulatedCellControls.h"

class HostPort;
class MarkovSimulator;
class Model;
class SettingsSets;

// Everything the model window does, without a window: the diagram's mouse and menu commands, the menus of
// variables and functions, the dialogs' tables, the text window's parse, the simulated cell's controls, the
// model file commands, and the integration parameters of the main window's menu. The window calls one of
// these for each of its commands.
class ModelEditor {
 public:
  static constexpr int kMarkovModelInterface = 6;

  ModelEditor(Model& model, MarkovSimulator& simulator, SettingsSets& settings, HostPort& host);
  ModelEditor(const ModelEditor&) = delete;
  ModelEditor& operator=(const ModelEditor&) = delete;

  Model& GetModel() { return model_; }
  const Model& GetModel() const { return model_; }
  HostPort& Host() { return host_; }
  ModelEditGuard& Guard() { return guard_; }
  ModelFileCommands& Files() { return files_; }
  DiagramCommands& Diagram() { return diagram_; }
  ModelListCommands& Lists() { return lists_; }
  SimulatedCellControls& Controls() { return controls_; }

  // "Show / Hide Markov Model" works only on the simulated cell; otherwise a "Sorry" box says so.
  bool ModelWindowAvailable(int interfaceKind);

  // The dialogs work on copies, which the model takes back on OK.
  ParameterTable Parameters() const { return ParameterTable::From(model_); }
  bool ApplyParameters(const ParameterTable& table);
  InitialProbabilityTable InitialProbabilities() const { return InitialProbabilityTable::From(model_); }
  bool ApplyInitialProbabilities(const InitialProbabilityTable& table);

  // The text window: the model's text, and "Parse" of the window's text.
  std::vector<std::string> ModelText() const { return ::ModelText::PrintModelText(model_); }
  ModelTextWindow::ParseOutcome ParseText(const std::string& text);

  // "Integration Parameters in Markov Model": the current settings' error tolerance, and the iterations per
  // step, which are shown only.
  double ErrorTolerance() const;
  int IterationsPerStep() const;
  bool ApplyIntegrationParameters(double errorTolerance);

 private:
  Model& model_;
  HostPort& host_;
  SettingsSets& settings_;
  ModelEditGuard guard_;
  ModelFileCommands files_;
  DiagramCommands diagram_;
  ModelListCommands lists_;
  SimulatedCellControls controls_;
};
