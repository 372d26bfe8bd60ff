#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class AcquisitionState;
class AdDaInterface;
class DataFile;
class HostPort;
class PulsedSeriesControl;
class SettingsSets;
class WindowMessageTable;
class WorkingBuffers;
struct StimulationStore;

// What the main view works on, owned by the application object and the main frame and living longer than
// the view.
struct MainViewContext {
  HostPort& host;
  SettingsSets& settings;
  AcquisitionState& acquisition;
  WorkingBuffers& buffers;
  AdDaInterface& adda;
  StimulationStore& stimulation;
  PulsedSeriesControl& pulsed;
  WindowMessageTable& messages;
  std::unique_ptr<DataFile>& currentFile;
};

// Commands of other parts that the view's controls, keys and messages call. A part that is not there
// leaves its entries empty: the control then does nothing and its menu entry stays disabled.
struct MainViewServices {
  // Asks for a data file to store into; true when one results.
  std::function<bool()> askForDataFile;
  // The line with the size of the stored data, after a series that was not a seal test.
  std::function<void()> printDataSize;
  // A gap-free recording or continuous seal-test thread exists besides the pulsed one.
  std::function<bool()> otherAcquisitionExists;
  // Front panel: start the seal test and press its button; release its button; repaint the panel.
  std::function<void()> startSealTest;
  std::function<void()> releaseSealTestButton;
  std::function<void()> repaintFrontPanel;
  // Refresh timer work of other parts: front-panel readings, digital outputs, digital-input triggers.
  std::function<void()> refreshReadings;
  std::function<void()> refreshDigitalOutputs;
  std::function<void()> pollDigitalInputTriggers;
  // The gap-free recording and its parameters dialog (right click on the gap-free button).
  std::function<void()> startGapFree;
  std::function<void()> editGapFreeParameters;
  // The stimulation editor on a sequence of the list.
  std::function<void(int sequenceIndex)> openStimulationEditor;
  // The Settings dialog on one of the two settings sets.
  std::function<void(int set)> editSettings;
  // The series selected in the data tree (index in the current data file), if any.
  std::function<std::optional<int>()> selectedSeries;
};
