#pragma once

#include <memory>

class AcquisitionState;
class AdDaInterface;
class ContinuousSealTestControl;
class DataFile;
class GapFreeControl;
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
  GapFreeControl& gapFree;
  ContinuousSealTestControl& continuousSealTest;
  WindowMessageTable& messages;
  std::unique_ptr<DataFile>& currentFile;
};
