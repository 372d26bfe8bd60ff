#pragma once

#include <optional>

// The parts of other windows that the view's controls, keys and messages call.
enum class ViewService {
  DataFileQuestion,      // AskForDataFile
  DataSizeLine,          // PrintDataSize
  OtherAcquisitions,     // OtherAcquisitionExists
  FrontPanel,            // StartSealTest, ReleaseSealTestButton, RepaintFrontPanel
  Readings,              // RefreshReadings
  DigitalOutputs,        // RefreshDigitalOutputs
  DigitalInputTriggers,  // PollDigitalInputTriggers
  GapFree,               // the gap-free recording (the view starts it), EditGapFreeParameters
  StimulationEditor,     // OpenStimulationEditor
  SettingsDialog,        // EditSettings
  DataTreeSelection,     // SelectedSeries
};

// What the main view asks of the other parts. An implementation provides every call (a part that is not
// there answers with the neutral value) and says through Has which parts are there: the control of an
// absent part does nothing and its menu entry stays disabled.
class MainViewServices {
 public:
  virtual ~MainViewServices() = default;

  virtual bool Has(ViewService service) const = 0;

  // Asks for a data file to store into; true when one results.
  virtual bool AskForDataFile() = 0;
  // The line with the size of the stored data, after a series that was not a seal test.
  virtual void PrintDataSize() = 0;
  // A gap-free recording or continuous seal-test thread exists besides the pulsed one.
  virtual bool OtherAcquisitionExists() = 0;
  // Front panel: start the seal test and press its button (true when it started); release its button; repaint
  // the panel.
  virtual bool StartSealTest() = 0;
  virtual void ReleaseSealTestButton() = 0;
  virtual void RepaintFrontPanel() = 0;
  // Refresh timer work of other parts: front-panel readings, digital outputs, digital-input triggers.
  virtual void RefreshReadings() = 0;
  virtual void RefreshDigitalOutputs() = 0;
  virtual void PollDigitalInputTriggers() = 0;
  // The gap-free parameters dialog (right click on the gap-free button).
  virtual void EditGapFreeParameters() = 0;
  // The stimulation editor on a sequence of the list.
  virtual void OpenStimulationEditor(int sequenceIndex) = 0;
  // The Settings dialog on one of the two settings sets.
  virtual void EditSettings(int set) = 0;
  // The series selected in the data tree (index in the current data file), if any.
  virtual std::optional<int> SelectedSeries() = 0;
};

// A view with no other part beside it.
class NoViewServices : public MainViewServices {
 public:
  bool Has(ViewService) const override { return false; }
  bool AskForDataFile() override { return false; }
  void PrintDataSize() override {}
  bool OtherAcquisitionExists() override { return false; }
  bool StartSealTest() override { return false; }
  void ReleaseSealTestButton() override {}
  void RepaintFrontPanel() override {}
  void RefreshReadings() override {}
  void RefreshDigitalOutputs() override {}
  void PollDigitalInputTriggers() override {}
  void EditGapFreeParameters() override {}
  void OpenStimulationEditor(int) override {}
  void EditSettings(int) override {}
  std::optional<int> SelectedSeries() override { return std::nullopt; }
};
