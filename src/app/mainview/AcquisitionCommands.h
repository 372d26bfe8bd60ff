#pragma once

#include <functional>

#include "app/mainview/ElapsedTimer.h"
#include "app/mainview/MainViewContext.h"
#include "app/mainview/MainViewServices.h"
#include "app/mainview/MainViewState.h"

class HoldingPotential;
class QrStimulation;
class SequenceSelector;
class TraceDisplay;

// The commands of the main view that start, steer and end acquisitions (sequence buttons, Break, Stop,
// hold, store, seal test, the delayed starts after a seal test), the end-of-acquisition message, and the
// view's timers: refresh (holding potential to the interface) and elapsed time.
class AcquisitionCommands {
 public:
  static constexpr int kRefreshTimer = 501;
  static constexpr int kStartSequenceTimer = 502;
  static constexpr int kStimulationEditorTimer = 503;
  static constexpr int kGapFreeTimer = 505;
  static constexpr int kElapsedTimer = 506;
  static constexpr int kSettingsDialogTimer = 507;
  static constexpr int kStartDelayMs = 50;
  static constexpr int kElapsedPeriodMs = 1000;
  // How long a delayed start waits for the stopped seal test to end before it gives up.
  static constexpr int kStartRetries = 100;

  struct Hooks {
    std::function<void()> refreshControls;   // status controls and boxes
    std::function<void()> relabelSequences;  // the sequence selector
    std::function<void()> elapsedChanged;
  };

  AcquisitionCommands(MainViewContext& context, MainViewServices& services, TraceDisplay& display,
                      SequenceSelector& selector, HoldingPotential& holding, MainViewState& state);
  ~AcquisitionCommands();
  AcquisitionCommands(const AcquisitionCommands&) = delete;
  AcquisitionCommands& operator=(const AcquisitionCommands&) = delete;

  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  // No acquisition thread exists.
  bool Idle() const;
  bool SealTestRunning() const;
  // A pulsed series or gap-free recording runs (a seal test does not count).
  bool RecordingRunning() const;

  // --- sequences
  bool StartAtPosition(int position);  // number and name buttons
  bool StartAbsolute(int index);       // Ctrl+digit
  // Message 1036, and the press of a button once its position is known.
  bool StartSequence(int index);
  // Message 1031: the running sequence becomes current.
  void SequenceRunning();

  // --- status commands
  void Break();
  void Stop();
  void ToggleHold();
  bool ToggleStore();
  void SealTest();
  // The continuous seal test of the test pulse (the front panel's Seal Test with continuous seal test on): the
  // trace windows show the recorded channels, the refresh timer stops while the interface plays the train.
  bool StartContinuousSealTest(QrStimulation* testPulse);
  // "Stimulation pulses" and the gap-free button: while a seal test runs it is stopped and the command
  // follows after 50 ms; while another acquisition runs nothing happens.
  void OpenStimulationEditor();
  // The Settings and Flags dialogs: at once when idle; while a seal test runs it is stopped, the dialog follows
  // after 50 ms and the seal test is started again once the dialog has closed; while another acquisition runs
  // nothing happens.
  void RunWithSealTestStopped(std::function<void()> dialog);
  // The gap-free button, "Start gap-free recording", Ctrl+G and message 1038: lights the gap-free lamp and
  // clears the trace windows when the recording starts; refused parameters release the button.
  void StartGapFree();

  // --- messages
  void AcquisitionFinished();  // 1026
  void NotStored();            // 1039
  void AverageProgress();      // 1050
  // Runs once no acquisition exists any more (at once when idle).
  void WhenIdle(std::function<void()> action);

  // --- timers
  void StartViewTimers();
  void StartRefreshTimer();
  void KillRefreshTimer();
  void RefreshTick();
  void ResetElapsedTimer();
  void ElapsedTick();

  // --- holding potential, kept within what the stimulus DAC can play (a line says when it is limited)
  bool SetHolding(double value);
  bool StepHolding(double step);
  bool StepHoldingByIncrement(int direction);

 private:
  void Refresh();
  // The lamps, Stop, Break and Hold released and the averaging progress cleared.
  void ReleaseStatusButtons();
  double PlayableHolding(double value);
  void StartAfterSealTest(int timerId, std::function<void()> action);
  // The trace windows are laid out again when the number of channels changed.
  void ShowRecordedChannels();

  MainViewContext& context_;
  MainViewServices& services_;
  TraceDisplay& display_;
  SequenceSelector& selector_;
  HoldingPotential& holding_;
  MainViewState& state_;
  Hooks hooks_;
  ElapsedTimer elapsed_;
  std::function<void()> whenIdle_;
};
