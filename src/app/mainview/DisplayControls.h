#pragma once

#include <functional>

class SettingsRecord;
class SettingsSets;
class TraceDisplay;

// The rules of the main view's display controls: time window and offset, gains and offsets, active
// channel, channel count, recording mode, filter, averaging and the display toggles. Every accepted change
// forgets the trace scaling; while idle it pushes an undo snapshot, and the controls are shown again.
class DisplayControls {
 public:
  enum class Toggle { ShowPn, LeakSubtraction, Overlay, OverlayAll, CapacitySubtract, SubtractBaseline };
  enum class Scroll { LineLeft, LineRight, PageLeft, PageRight, Track, Position, Home, End };

  struct Hooks {
    std::function<void()> refreshControls;
    std::function<void()> updateMenus;
  };

  // idle: no acquisition thread exists; sealTest: a seal test runs.
  DisplayControls(SettingsSets& settings, TraceDisplay& display, std::function<bool()> idle,
                  std::function<bool()> sealTest);
  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  // --- time window
  void SetTimeWindowFromSlider(int position);
  void ScrollTimeOffset(Scroll action, int position = 0);
  // The boxes; each returns the percentage to show.
  double SetTimeWindowPercent(double percent);
  double SetTimeOffsetPercent(double percent);
  // Lowers the time offset to 1 - window (done before the controls are shown).
  void LimitTimeOffset();
  int ScrollPage() const;

  // --- gain and offset
  // A gain of 0 (or no number) is refused: false, and the controls show the gain in force again.
  bool SetDisplayGain(double gain);              // of the active channel
  void SetDisplayOffset(double offset);          // of the active channel
  bool ZoomChannel(int channel, double factor);  // gain and offset times factor; refused where the gain gets 0
  void ShiftChannel(int channel, double step);   // offset + step
  bool ZoomActiveChannel(double factor);
  void ShiftActiveChannel(double step);
  void ResetScales();
  // The offset box shows 0 for |offset| < 0.00001.
  static double OffsetShown(double offset);

  // --- channels, mode, filter, averaging
  bool SelectActiveChannel(int channel);
  // Only while idle; false leaves the count as it was.
  bool SetChannelCount(int count);
  bool StepChannelCount(int step);
  // Only while idle or during a seal test.
  bool SelectRecordingMode(int mode);
  void SetFilterFrequency(double hz);
  bool SetAverageCount(int count);
  bool StepAverageCount(int step);

  // --- toggles and the redraw mode
  void Flip(Toggle toggle);
  static bool IsOn(const SettingsRecord& settings, Toggle toggle);
  void SetRedrawShowsNumbers(bool numbers);

  // --- undo ring (only while idle)
  void Undo();
  void Redo();

  // Forget the scaling, then snapshot (idle) and show the controls again.
  void Changed();
  // A change of gain, offset or time window: Changed, and while idle the shown traces are drawn again at once
  // from the display buffers, with scale bars that match them.
  void Rescaled();

 private:
  SettingsRecord& Current();
  // One of the two time fractions from a box, at most 1 - the other; returns the percentage to show.
  double SetTimePercent(double& fraction, double other, double percent, double fallback);
  bool IdleOrSealTest() const;
  void ShowControls();
  void AfterSettingsReplaced();

  SettingsSets& settings_;
  TraceDisplay& display_;
  std::function<bool()> idle_;
  std::function<bool()> sealTest_;
  Hooks hooks_;
};
