/*
 * Turns input from the view's controls into changes of the current settings record. Setters clamp
 * or refuse a value, write it and finish in Changed, or in Rescaled when the shown traces need a
 * new scale. Both rely on the idle callback, because undo snapshots and redraws from the buffers
 * happen only without an acquisition. Undo and Redo replace the whole record instead and bring the
 * display into line through AfterSettingsReplaced.
 */
#include "app/mainview/DisplayControls.h"

#include <algorithm>
#include <cmath>

#include "app/trace/TraceDisplay.h"
#include "settings/SettingsSets.h"

namespace {

constexpr int kScrollMaximum = 100;
constexpr int kRecordingModes = 5;
constexpr int kMaximumAverageCount = 4000000;

// The template lets one mapping serve both Flip, which needs a writable field, and IsOn, which
// passes a const record. SubtractBaseline leaves the switch for the final return, so every path
// yields a reference.
template <class Record>
auto& ToggleField(Record& settings, DisplayControls::Toggle toggle) {
  switch (toggle) {
    case DisplayControls::Toggle::ShowPn:
      return settings.showPn;
    case DisplayControls::Toggle::LeakSubtraction:
      return settings.leakSubtraction;
    case DisplayControls::Toggle::Overlay:
      return settings.overlay;
    case DisplayControls::Toggle::OverlayAll:
      return settings.overlayAll;
    case DisplayControls::Toggle::CapacitySubtract:
      return settings.capacitySubtract;
    case DisplayControls::Toggle::SubtractBaseline:
      break;
  }
  return settings.subtractBaseline;
}

// Needed before std::lround, whose result is unspecified for NaN and infinity, and before
// std::clamp, which lets NaN through.
double Finite(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// A gain of 0 draws every trace on its zero line, and "+" cannot bring it back.
bool UsableGain(double gain) { return std::isfinite(gain) && gain != 0.0; }

}  // namespace

DisplayControls::DisplayControls(SettingsSets& settings, TraceDisplay& display, std::function<bool()> idle,
                                 std::function<bool()> sealTest)
    : settings_(settings), display_(display), idle_(std::move(idle)), sealTest_(std::move(sealTest)) {}

SettingsRecord& DisplayControls::Current() { return settings_.Current(); }

bool DisplayControls::IdleOrSealTest() const { return idle_() || sealTest_(); }

// The hooks stay empty until SetHooks is called, and calling an empty std::function throws.
void DisplayControls::ShowControls() {
  if (hooks_.refreshControls) hooks_.refreshControls();
}

void DisplayControls::Changed() {
  display_.ForgetScaling();
  // The offset is limited before the snapshot and the hooks, so undo and the widgets both get the
  // corrected pair: a window of 0.5 with an offset of 0.7 becomes 0.5 and 0.5.
  LimitTimeOffset();
  if (idle_()) settings_.TakeUndoSnapshot();
  if (hooks_.updateMenus) hooks_.updateMenus();
  ShowControls();
}

// The redraw comes last because Changed first drops the old scaling and may lower the offset.
// During an acquisition nothing is redrawn from here.
void DisplayControls::Rescaled() {
  Changed();
  if (idle_()) display_.RedrawFromBuffers();
}

// The offset gives way to the slider: position 80 with an offset of 0.3 stores a window of 0.8,
// and Changed then lowers the offset to 0.2.
void DisplayControls::SetTimeWindowFromSlider(int position) {
  Current().timeWindowFraction[0] = std::clamp(position, 0, kScrollMaximum) / 100.0;
  Rescaled();
}

void DisplayControls::ScrollTimeOffset(Scroll action, int position) {
  SettingsRecord& settings = Current();
  const int now = static_cast<int>(std::lround(Finite(settings.timeOffsetFraction[0], 0.0) * 100.0));
  // A page step is half the visible window, 25 for a window of 0.5. The minimum of 1 keeps paging
  // alive for a window of 0.01, where 1 / 2 would give 0.
  const int halfPage = std::max(1, ScrollPage() / 2);
  int next = now;
  switch (action) {
    case Scroll::LineLeft:
      next = now - 1;
      break;
    case Scroll::LineRight:
      next = now + 1;
      break;
    case Scroll::PageLeft:
      next = now - halfPage;
      break;
    case Scroll::PageRight:
      next = now + halfPage;
      break;
    case Scroll::Track:
    case Scroll::Position:
      next = position;
      break;
    case Scroll::Home:
      next = 0;
      break;
    case Scroll::End:
      next = kScrollMaximum;
      break;
  }
  // This clamp only bounds the scroll range. The tighter limit follows in Rescaled: End with a
  // window of 0.25 stores 1.0 here, which is then lowered to 0.75.
  settings.timeOffsetFraction[0] = std::clamp(next, 0, kScrollMaximum) / 100.0;
  Rescaled();
}

// Here the entered value gives way, not the other fraction: a window of 90 percent with an offset
// of 0.25 becomes min(0.9, 0.75) and 75 is returned. The fraction is a reference into the current
// record and is read after Rescaled, so the result is what is really in force.
double DisplayControls::SetTimePercent(double& fraction, double other, double percent, double fallback) {
  fraction = std::min(Finite(percent, fallback) / 100.0, 1.0 - other);
  Rescaled();
  return fraction * 100.0;
}

double DisplayControls::SetTimeWindowPercent(double percent) {
  SettingsRecord& settings = Current();
  return SetTimePercent(settings.timeWindowFraction[0], settings.timeOffsetFraction[0], percent, 100.0);
}

double DisplayControls::SetTimeOffsetPercent(double percent) {
  SettingsRecord& settings = Current();
  return SetTimePercent(settings.timeOffsetFraction[0], settings.timeWindowFraction[0], percent, 0.0);
}

void DisplayControls::LimitTimeOffset() {
  SettingsRecord& settings = Current();
  const double limit = 1.0 - settings.timeWindowFraction[0];
  if (settings.timeOffsetFraction[0] > limit) settings.timeOffsetFraction[0] = limit;
}

// The result lies within 0 to 100; a window that is not finite counts as the full 100.
int DisplayControls::ScrollPage() const {
  return static_cast<int>(
      std::lround(std::clamp(Finite(settings_.Current().timeWindowFraction[0], 1.0), 0.0, 1.0) * 100.0));
}

bool DisplayControls::SetDisplayGain(double gain) {
  if (!UsableGain(gain)) {
    ShowControls();
    return false;
  }
  SettingsRecord& settings = Current();
  // The clamp keeps the index within the four channel entries that ResetScales fills.
  settings.displayGain[std::clamp(settings.activeChannel, 0, 3)] = gain;
  Rescaled();
  return true;
}

void DisplayControls::SetDisplayOffset(double offset) {
  SettingsRecord& settings = Current();
  settings.displayOffset[std::clamp(settings.activeChannel, 0, 3)] = offset;
  Rescaled();
}

bool DisplayControls::ZoomChannel(int channel, double factor) {
  // The product is tested before anything is written, so a refusal leaves gain and offset
  // untouched. This also catches underflow: 1e-300 times 1e-100 is 0 and is refused.
  if (!UsableGain(Current().displayGain[std::clamp(channel, 0, 3)] * factor)) return false;
  Current().ScaleDisplayGain(channel, factor);
  Rescaled();
  return true;
}

void DisplayControls::ShiftChannel(int channel, double step) {
  Current().displayOffset[std::clamp(channel, 0, 3)] += step;
  Rescaled();
}

bool DisplayControls::ZoomActiveChannel(double factor) { return ZoomChannel(Current().activeChannel, factor); }

void DisplayControls::ShiftActiveChannel(double step) { ShiftChannel(Current().activeChannel, step); }

void DisplayControls::ResetScales() {
  SettingsRecord& settings = Current();
  for (int c = 0; c < 4; ++c) {
    settings.displayGain[c] = 1.0;
    settings.displayOffset[c] = 0.0;
    settings.timeOffsetFraction[c] = 0.0;
    settings.timeWindowFraction[c] = 1.0;
  }
  // One call after the loop makes the whole reset a single undo step.
  Rescaled();
}

double DisplayControls::OffsetShown(double offset) { return std::fabs(offset) < 0.00001 ? 0.0 : offset; }

bool DisplayControls::SelectActiveChannel(int channel) {
  if (!Current().SetActiveChannel(channel)) return false;
  Changed();
  return true;
}

bool DisplayControls::SetChannelCount(int count) {
  // SetNumberOfChannels must stay last in this condition: it changes the record, so the idle test
  // and the comparison with the present count have to pass first.
  if (!idle_() || count == Current().numberOfChannels || !Current().SetNumberOfChannels(count)) {
    ShowControls();
    return false;
  }
  display_.SetDisplayedChannelCount(count);
  Changed();
  return true;
}

bool DisplayControls::StepChannelCount(int step) { return SetChannelCount(Current().numberOfChannels + step); }

bool DisplayControls::SelectRecordingMode(int mode) {
  if (!IdleOrSealTest() || mode < 0 || mode >= kRecordingModes) {
    ShowControls();
    return false;
  }
  Current().recordingMode = mode;
  Changed();
  return true;
}

// Negative and non-finite input is stored as 0. There is no idle test, so the filter can be
// changed during an acquisition.
void DisplayControls::SetFilterFrequency(double hz) {
  Current().filterFrequencyHz = std::max(0.0, Finite(hz, 0.0));
  Changed();
}

bool DisplayControls::SetAverageCount(int count) {
  if (!IdleOrSealTest()) {
    ShowControls();
    return false;
  }
  // Counts out of range are clamped, not refused: stepping down from 1 asks for 0, stores 1 and
  // still returns true.
  Current().averageCount = std::clamp(count, 1, kMaximumAverageCount);
  Changed();
  return true;
}

bool DisplayControls::StepAverageCount(int step) { return SetAverageCount(Current().averageCount + step); }

void DisplayControls::Flip(Toggle toggle) {
  int& field = ToggleField(Current(), toggle);
  // Any nonzero value counts as on, so the field holds exactly 0 or 1 after a flip.
  field = field != 0 ? 0 : 1;
  Changed();
}

bool DisplayControls::IsOn(const SettingsRecord& settings, Toggle toggle) { return ToggleField(settings, toggle) != 0; }

// This bypasses Changed: the scaling stays valid and no undo snapshot is taken.
void DisplayControls::SetRedrawShowsNumbers(bool numbers) {
  Current().redrawShowsNumbers = numbers ? 1 : 0;
  if (hooks_.updateMenus) hooks_.updateMenus();
}

// Does not go through Changed, which would take a new snapshot of the record that undo or redo has
// just put in place. The channel count is matched before the redraw, since the restored record may
// have another one.
void DisplayControls::AfterSettingsReplaced() {
  if (Current().numberOfChannels != display_.DisplayedChannels()) {
    display_.SetDisplayedChannelCount(Current().numberOfChannels);
  }
  display_.ForgetScaling();
  display_.RedrawFromBuffers();
  if (hooks_.updateMenus) hooks_.updateMenus();
  ShowControls();
}

// A running acquisition reads the current settings while it records: the whole record (channel count and
// descriptors included) is replaced only while idle.
void DisplayControls::Undo() {
  if (!idle_()) return;
  settings_.Undo();
  AfterSettingsReplaced();
}

void DisplayControls::Redo() {
  if (!idle_()) return;
  settings_.Redo();
  AfterSettingsReplaced();
}
