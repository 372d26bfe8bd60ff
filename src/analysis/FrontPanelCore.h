#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "analysis/FrontPanelContext.h"
#include "analysis/FrontPanelValues.h"
#include "analysis/ParameterFile.h"
#include "analysis/TestPulse.h"
#include "data/RecordingReadings.h"
#include "settings/LookupTable.h"

class QrStimulation;
class SettingsRecord;

// The front panel without widgets: the live readings (voltage, current, resistance, noise, gains, the four
// parameters, Rs and Cm), the evaluation of every seal-test pulse, the seal test's start and its tone, the zap,
// the parameters file, and the readings every series header and sweep is filled with. Runs on the user-interface
// thread, except Readings(), which any thread may call.
class FrontPanelCore {
 public:
  enum class Parameter { Bandwidth, Temperature, UserParam1, UserParam2 };

  static constexpr int kZapRetryTimer = 513;
  static constexpr int kSealTestRestartTimer = 514;
  static constexpr int kZapRetryMs = 200;
  static constexpr int kSealTestRestartMs = 300;
  // How often a delayed zap or seal-test start looks again for the acquisition to have ended.
  static constexpr int kRetries = 100;
  // Pulses after a seal-test start whose resistance becomes the tone's reference.
  static constexpr int kReferencePulses = 5;
  static constexpr double kBeepHz = 1000.0;
  static constexpr int kBeepMs = 50;

  struct Hooks {
    std::function<void()> showValues;  // the panel and the large seal window show the values again
    // The main view's Seal Test command and Break (unset: the panel's own start, and a plain break request).
    std::function<void()> sealTestCommand;
    std::function<void()> breakAcquisition;
    // The panel has started an acquisition of its own (the zap).
    std::function<void()> acquisitionStarted;
  };

  explicit FrontPanelCore(const FrontPanelContext& context);
  ~FrontPanelCore();  // unregisters its messages, kills its timers, stops the tone
  FrontPanelCore(const FrontPanelCore&) = delete;
  FrontPanelCore& operator=(const FrontPanelCore&) = delete;

  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  // The holding potential in mV (the main view's holding box); any thread may ask it.
  void SetHoldingSource(std::function<double()> holding) { holding_ = std::move(holding); }
  // Starts the continuous seal test with the test pulse; unset, the pulsed seal test runs instead.
  void SetContinuousSealTestStarter(std::function<bool(QrStimulation*)> start) { continuous_ = std::move(start); }

  const FrontPanelValues& Values() const { return values_; }
  SettingsRecord& Settings() const;
  bool SealTestButtonDown() const { return sealTestButtonDown_; }
  bool RsCmRequested() const { return rsCmRequested_; }
  bool ClippingShown() const { return clippingShown_; }
  // The pulse the running seal test plays, once one was started.
  const std::optional<TestPulse>& SealTestPulse() const { return sealTestPulse_; }
  const ParameterFile& ParametersFile() const { return parameterFile_; }

  // What a series header and a stored sweep are filled with: the values last shown, the holding potential and the
  // interface's full scale. Any thread.
  RecordingReadings Readings() const;

  // --- readings
  // Voltage reading, the active channels' gains and the four parameters from their sources; unless the seal-test
  // button is down also I and R from channel 0's input.
  void RefreshReadings();
  // A seal-test pulse is in the acquisition buffer (message 1034).
  void EvaluateSealPulse();
  // A sweep is complete (message 1051).
  void NewReadings();
  // The panel shows its values again, the parameters file gets its line.
  void ShowValues();

  // --- the seal test
  // The Seal Test command while nothing runs: builds the test pulse, starts the seal test and presses its button.
  bool StartSealTest();
  void ReleaseSealTestButton();
  // "Calc RsCm": Rs and Cm from the next pulse.
  void RequestRsCm();
  // "Play sound"; switching it on during a seal test takes the reference resistance again.
  void TogglePlaySound();

  // --- gains and parameters (refused while a recording other than a seal test runs)
  // "+"/"-": the active channel's gain steps through its table; only for a "Value" source with a table.
  bool StepGain(LookupTable::Direction direction);
  // A typed gain or parameter becomes the value field of its source.
  bool SetGain(double value);
  bool SetParameter(Parameter parameter, double value);
  double ParameterValue(Parameter parameter) const;

  // --- zap (only while zapping is allowed)
  void Zap();
  void SetZapDurationS(double seconds);
  void SetZapAmplitudeMv(double millivolts);
  void ScaleZapDuration(double factor);   // "->" x 2, "<-" / 2
  void ScaleZapAmplitude(double factor);  // "^" x 2, "v" / 2

 private:
  bool AcquisitionRuns() const;
  bool SealTestRuns() const;
  bool RecordingRuns() const;
  double Sign() const;
  double ReadVolts(int adcInput) const;
  void TakeSettingsValues();
  void RefreshGainsAndParameters();
  void EvaluateRsCm(std::span<const std::int16_t> samples, double ampsPerCount);
  void UpdateTone();
  void UpdateParameterFile();
  void WriteParameterLine();
  void Publish();
  void RegisterMessages();
  // Runs action once no acquisition runs, looking every periodMs (at most kRetries times).
  void WhenIdle(int timerId, int periodMs, std::function<void()> action);

  FrontPanelContext context_;
  Hooks hooks_;
  std::function<double()> holding_;
  std::function<bool(QrStimulation*)> continuous_;
  FrontPanelValues values_;
  bool sealTestButtonDown_ = false;
  bool rsCmRequested_ = false;
  bool clippingShown_ = false;
  bool zapRunning_ = false;
  bool sealTestStoppedForZap_ = false;
  int referenceCountdown_ = 0;
  std::optional<TestPulse> sealTestPulse_;
  std::unique_ptr<QrStimulation> sealTestSequence_;
  std::unique_ptr<QrStimulation> zapSequence_;
  ParameterFile parameterFile_;
  std::string failedParameterFile_;

  mutable std::mutex publishedLock_;
  RecordingReadings published_;
};
