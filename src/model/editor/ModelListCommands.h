#pragma once

#include <functional>
#include <optional>
#include <string>

class HostPort;
class Model;
class ModelEditGuard;
class ModelKinetics;

// The model window's menus "Variables" and "Functions": add, edit, remove and insert entries, the current
// function, and "Show Value". Remembers the last variable and function index and the show-value voltage for
// the life of the window.
class ModelListCommands {
 public:
  ModelListCommands(Model& model, ModelKinetics& kinetics, HostPort& host, const ModelEditGuard& guard);

  void AddVariable();
  void EditVariable();
  void RemoveLastVariable();
  void RemoveVariable();
  void InsertVariableBefore();
  // "Show Value" after its dialog was closed with OK.
  void ShowValue(int index, double voltageMv);

  void AddFunction();
  void RemoveLastFunction();
  void EditFunction();
  void EditCurrentFunction();

  int LastVariableIndex() const { return lastVariable_; }
  int LastFunctionIndex() const { return lastFunction_; }
  double ShowValueVoltage() const { return showValueVoltageMv_; }

 private:
  // An index from 0 to count - 1 asked for with prompt, pre-filled with remembered; nothing for a cancel or
  // an answer outside the list. An empty list is asked about only when askWhenEmpty.
  std::optional<int> AskIndex(const std::string& prompt, int remembered, int count, bool askWhenEmpty);
  void Failed(bool done, const char* message);
  // A text asked for with prompt, then applied; "Failed" when apply refuses it.
  void AskAndApply(const std::string& prompt, const std::string& initial,
                   const std::function<bool(const std::string&)>& apply);

  Model& model_;
  ModelKinetics& kinetics_;
  HostPort& host_;
  const ModelEditGuard& guard_;
  int lastVariable_ = 0;
  int lastFunction_ = 0;
  double showValueVoltageMv_ = 0.0;
};
