/*
 * Forwards the main view's requests to functions that a test sets. The same function decides both
 * whether Has reports a part and what a request to it does, so the two agree. Functions are looked
 * up at each call, so a test may set or replace them after the view's core has been built.
 * Requests without a function behind them do nothing.
 */
#pragma once

#include <functional>
#include <optional>

#include "app/mainview/MainViewServices.h"

// The parts beside the main view as a test scripts them: a part is there once its function is set.
class ScriptedViewServices : public MainViewServices {
 public:
  std::function<bool()> askForDataFile;
  std::function<void()> printDataSize;
  std::function<bool()> otherAcquisitionExists;
  std::function<bool()> startSealTest;
  std::function<void()> refreshReadings;
  bool gapFree = false;  // the gap-free recording is there
  std::function<void(int)> openStimulationEditor;
  std::function<void(int)> editSettings;
  std::function<std::optional<int>()> selectedSeries;

  // Tests whether a function is set and does not call it, so asking leaves no trace in the test's
  // script.
  bool Has(ViewService service) const override {
    switch (service) {
      case ViewService::DataFileQuestion:
        return static_cast<bool>(askForDataFile);
      case ViewService::DataSizeLine:
        return static_cast<bool>(printDataSize);
      case ViewService::OtherAcquisitions:
        return static_cast<bool>(otherAcquisitionExists);
      case ViewService::FrontPanel:
        return static_cast<bool>(startSealTest);
      case ViewService::Readings:
        return static_cast<bool>(refreshReadings);
      case ViewService::GapFree:
        return gapFree;
      case ViewService::StimulationEditor:
        return static_cast<bool>(openStimulationEditor);
      case ViewService::SettingsDialog:
        return static_cast<bool>(editSettings);
      case ViewService::DataTreeSelection:
        return static_cast<bool>(selectedSeries);
      // These have no function to script, so they are reported absent.
      case ViewService::DigitalOutputs:
      case ViewService::DigitalInputTriggers:
        return false;
    }
    return false;
  }
  // The check comes first because calling an empty std::function throws; an unset function answers
  // false, as if the question were declined.
  bool AskForDataFile() override { return askForDataFile && askForDataFile(); }
  void PrintDataSize() override {
    if (printDataSize) printDataSize();
  }
  bool OtherAcquisitionExists() override { return otherAcquisitionExists && otherAcquisitionExists(); }
  bool StartSealTest() override { return startSealTest && startSealTest(); }
  void ReleaseSealTestButton() override {}
  void RepaintFrontPanel() override {}
  void RefreshReadings() override {
    if (refreshReadings) refreshReadings();
  }
  void RefreshDigitalOutputs() override {}
  void PollDigitalInputTriggers() override {}
  void EditGapFreeParameters() override {}
  void OpenStimulationEditor(int index) override {
    if (openStimulationEditor) openStimulationEditor(index);
  }
  void EditSettings(int set) override {
    if (editSettings) editSettings(set);
  }
  // Empty both when no function is set and when the function finds no selection; Has tells the two
  // apart.
  std::optional<int> SelectedSeries() override { return selectedSeries ? selectedSeries() : std::nullopt; }
};
