#pragma once

class AcquisitionState;
class AdDaInterface;
class HostPort;
class PulsedSeriesControl;
class SettingsSets;
class ToneOutput;
class WindowMessageTable;
class WorkingBuffers;

// What the front panel works on, owned by the application object and the main frame and living longer than the
// panel.
struct FrontPanelContext {
  HostPort& host;
  SettingsSets& settings;
  AcquisitionState& acquisition;
  AdDaInterface& adda;
  WorkingBuffers& buffers;
  PulsedSeriesControl& pulsed;
  WindowMessageTable& messages;
  ToneOutput& tone;
};
