#pragma once

#include <memory>

class FrameAcquisition;
class FrameInterface;
class FrontPanelCore;
class HostPort;
class MainViewCore;
class Params;
class QuarbelCore;
class ToneOutput;

// The front panel of the main frame: its core on the recording rig (the rig's frame fills every series header
// and sweep from its readings), the tone it plays on the sound output, and its pane, attached to the frame with the
// Actions entries it serves once the main view exists. Taken down before the rig, after its threads were joined.
class FrontPanelPane {
 public:
  FrontPanelPane(QuarbelCore& core, HostPort& host, FrameAcquisition& acquisition);
  ~FrontPanelPane();
  FrontPanelPane(const FrontPanelPane&) = delete;
  FrontPanelPane& operator=(const FrontPanelPane&) = delete;

  // The pane in place of the frame's front panel, the seal test through the view's commands, the menu entries.
  void Attach(FrameInterface& frame, MainViewCore& view);

  FrontPanelCore& Core() { return *core_; }
  Params* Widget() const { return widget_; }

 private:
  FrameAcquisition& acquisition_;
  std::unique_ptr<ToneOutput> tone_;
  std::unique_ptr<FrontPanelCore> core_;
  Params* widget_ = nullptr;
};
