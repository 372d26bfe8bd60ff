#pragma once

#include <QPointer>
#include <memory>

class DataDocument;
class FrameAcquisition;
class FrameInterface;
class HostPort;
class MainViewCore;
class OnlineAnalysis;
class OnlinePanel;
class QuarbelCore;

// The online analysis of the main frame: its core analyses every sweep and gap-free chunk the rig records (through
// the rig's frame) and every stored sweep the main view shows; its page is the message window's plot page; the
// "Online Analysis" menu opens its dialogs. Taken down after the rig's threads were joined, while the view still exists
// (its display gives the analyser back).
class OnlineAnalysisPane {
 public:
  OnlineAnalysisPane(QuarbelCore& core, HostPort& host, FrameAcquisition& acquisition);
  ~OnlineAnalysisPane();
  OnlineAnalysisPane(const OnlineAnalysisPane&) = delete;
  OnlineAnalysisPane& operator=(const OnlineAnalysisPane&) = delete;

  // Stored sweeps the view shows, the page in the message window, the menu entries.
  void Attach(FrameInterface& frame, MainViewCore& view, DataDocument& data);

  OnlineAnalysis& Core() { return *analysis_; }
  OnlinePanel* Widget() const;

 private:
  QuarbelCore& core_;
  FrameAcquisition& acquisition_;
  std::unique_ptr<OnlineAnalysis> analysis_;
  QPointer<OnlinePanel> widget_;
  MainViewCore* view_ = nullptr;
};
