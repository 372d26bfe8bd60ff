#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "data/document/AcquisitionGuard.h"

class CQuarbelDoc;
class CommandPane;
class FrameInterface;
class CQuarbelView;
class FrameAcquisition;
class FrontPanelPane;
class HostPort;
class OnlineAnalysisPane;
class PolluxPane;
class QuarbelCore;
class ViewCommands;

// The main frame's recording side with its main view and front panel: created before the frame starts the
// interface (Prepare), put into their panes once the document exists (Attach), started at the first drawing,
// and taken down, threads joined, before the document goes.
class MainViewPane {
 public:
  MainViewPane(QuarbelCore& core, HostPort& host);
  ~MainViewPane();
  MainViewPane(const MainViewPane&) = delete;
  MainViewPane& operator=(const MainViewPane&) = delete;

  void Attach(FrameInterface& frame, CQuarbelDoc& document);
  void FirstDrawing();

  FrameAcquisition& Acquisition() { return *acquisition_; }
  CQuarbelView* View() const { return view_; }
  FrontPanelPane* FrontPanel() const { return panel_.get(); }
  OnlineAnalysisPane* Online() const { return online_.get(); }
  // The check of the document's commands: nothing while a recording runs, a seal test stopped first.
  const AcquisitionGuard& Guard() const { return guard_; }
  // The series selected in the data tree, for "Fix gain"; unset, none is.
  void SetSelectedSeriesSource(std::function<std::optional<int>()> source) { selectedSeries_ = std::move(source); }
  CommandPane* Commands() const { return commandPane_.get(); }
  PolluxPane* Pollux() const { return pollux_.get(); }

 private:
  QuarbelCore& core_;
  HostPort& host_;
  std::unique_ptr<FrameAcquisition> acquisition_;
  std::unique_ptr<FrontPanelPane> panel_;       // after the threads, before the acquisition
  std::unique_ptr<OnlineAnalysisPane> online_;  // likewise, before the view it takes its analyser back from
  CQuarbelView* view_ = nullptr;
  std::unique_ptr<CommandPane> commandPane_;  // destroyed by hand, between the threads and the view
  std::unique_ptr<PolluxPane> pollux_;        // likewise, before the command control and the front panel
  ViewCommands* commands_ = nullptr;
  AcquisitionGuard guard_;
  std::function<std::optional<int>()> selectedSeries_;
};
