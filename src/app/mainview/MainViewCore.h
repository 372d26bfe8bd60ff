#pragma once

#include <functional>
#include <string>

#include "app/mainview/AcquisitionCommands.h"
#include "app/mainview/DisplayControls.h"
#include "app/mainview/HoldingPotential.h"
#include "app/mainview/MainViewContext.h"
#include "app/mainview/MainViewServices.h"
#include "app/mainview/MainViewState.h"
#include "app/mainview/SequenceSelector.h"
#include "app/trace/TraceDisplay.h"
#include "data/document/SeriesGains.h"

// The main view without widgets: the trace display, the controls' rules and state, the acquisition
// commands and timers, and the window messages the view handles. The Qt view shows it and forwards input;
// tests drive it directly.
class MainViewCore {
 public:
  // What the widgets show again after the core changed something.
  struct Hooks {
    std::function<void()> refreshControls;
    std::function<void()> relabelSequences;
    std::function<void()> updateMenus;
    std::function<void()> elapsedChanged;
  };

  // services: the other parts beside the view; null for none.
  explicit MainViewCore(MainViewContext context, std::unique_ptr<MainViewServices> services = nullptr);
  ~MainViewCore();  // unregisters its window messages and kills its timers
  MainViewCore(const MainViewCore&) = delete;
  MainViewCore& operator=(const MainViewCore&) = delete;

  void SetHooks(const Hooks& hooks);

  MainViewContext& Context() { return context_; }
  MainViewServices& Services() { return *services_; }
  TraceDisplay& Display() { return display_; }
  DisplayControls& Controls() { return controls_; }
  AcquisitionCommands& Commands() { return commands_; }
  SequenceSelector& Sequences() { return selector_; }
  HoldingPotential& Holding() { return holding_; }
  const MainViewState& State() const { return state_; }
  SettingsRecord& Settings();

  // "Set 1"/"Set 2": refused while an acquisition runs or when already current.
  bool SelectSet(int index);

  // "first", "<-", "->", "last" of the sequence selector: while idle or during a seal test. True when the
  // buttons are to be relabelled.
  enum class SequenceMove { First, Left, Right, Last };
  bool MoveSequences(SequenceMove move);

  // "Fix gain": the series selected in the data tree of a writable data file ("File is read only" otherwise,
  // and a warning for more than four channels), or null.
  QrSeries* SeriesForFixGain();
  // The edited gains replace the series' gains; the data file is then modified.
  bool FixGains(QrSeries& series, const SeriesGains::Gains& gains);

  // The status line: the interface, what runs (sequence, sweep n of m and the average, seal test, gap free)
  // and the elapsed time.
  std::string StatusText();

  // Stored data (the data tree): a running seal test is stopped first and the data shown once it has
  // ended; any other acquisition leaves the view as it is.
  bool ShowStoredSeries(int seriesIndex);
  bool ShowStoredSweep(int seriesIndex, int sweepIndex);

 private:
  void RegisterMessages();
  bool ShowWhenPossible(std::function<bool()> show);

  MainViewContext context_;
  std::unique_ptr<MainViewServices> services_;
  Hooks hooks_;
  MainViewState state_;
  TraceDisplay display_;
  SequenceSelector selector_;
  HoldingPotential holding_;
  DisplayControls controls_;
  AcquisitionCommands commands_;
};
