/*
 * Keeps the trace window models in step with the settings, the band layout and either the running
 * acquisition or a stored series. Both sources meet in the display buffers: shown_ describes the
 * sweep whose samples lie there, and each model draws a range of them onto its canvas. The
 * acquisition's firstNotDrawn positions record how far each channel has been drawn; drawing moves
 * them on and a redraw reads them back. ViewOf takes points, interval, sign and scale from shown_,
 * so ShowAcquisition, TakeSeries or FollowLiveSweepOf has to fill it before a sweep is drawn.
 */
#include "app/trace/TraceDisplay.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "acq/AcquisitionState.h"
#include "acq/GaussianFilter.h"
#include "base/HostPort.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"
#include "stim/WorkingBuffers.h"

namespace {

// Takes the place of a canvas that was not set, so the drawing paths need no null test.
class NullCanvas : public TraceCanvas {
 public:
  void ClearWindow(const TraceFrame&) override {}
  void DrawPath(TracePen, const TracePath&) override {}
};

// Adding two 16-bit samples can leave the 16-bit range: 30000 + 10000 gives 40000, which is stored
// as 32767 instead of wrapping to a negative value.
std::int16_t Saturated(int value) { return static_cast<std::int16_t>(std::clamp(value, -32768, 32767)); }

bool Inverted(std::int32_t recordingMode) { return recordingMode == kInsideOut || recordingMode == kOnCell; }

// Points of a sweep's channel that its buffers actually hold.
int PointsHeld(const Sweep& sweep, int channel, bool leak) {
  const SampleBuffer& buffer = leak ? sweep.leakData[channel] : sweep.data[channel];
  // The sweep's stated count may exceed its buffer or be negative. The clamp yields a count that
  // can be copied from the start of the buffer, 0 for an empty one.
  return std::clamp<int>(sweep.numberOfPoints, 0, static_cast<int>(buffer.size()));
}

bool HasLeakPulses(const QrSeries& series) {
  return series.stimulation != nullptr && series.stimulation->numberOfLeaks > 0;
}

}  // namespace

TraceDisplay::TraceDisplay(HostPort& host, SettingsSets& settings, AcquisitionState& acquisition,
                           WorkingBuffers& buffers)
    : host_(host),
      settings_(settings),
      acquisition_(acquisition),
      buffers_(buffers),
      nullCanvas_(std::make_unique<NullCanvas>()) {
  // A model is made for each of the four windows whatever the channel count, because LayOut and
  // ForgetScaling go through all of them. The bands are not computed here; that waits for the
  // first layout.
  for (int c = 0; c < kWindows; ++c) windows_[c].model = std::make_unique<TraceWindowModel>(c);
  displayedChannels_ = std::clamp(Settings().numberOfChannels, 1, kWindows);
}

TraceDisplay::~TraceDisplay() = default;

const SettingsRecord& TraceDisplay::Settings() const { return settings_.Current(); }

void TraceDisplay::SetCanvas(int channel, TraceCanvas* canvas) {
  if (channel >= 0 && channel < kWindows) windows_[channel].canvas = canvas;
}

// The model draws into the null canvas when no surface is set, so its state still advances as if
// it were visible.
TraceCanvas& TraceDisplay::CanvasOf(int channel) {
  TraceCanvas* canvas = windows_[channel].canvas;
  return canvas != nullptr ? *canvas : *nullCanvas_;
}

std::span<const std::int16_t> TraceDisplay::BuffersOf(int channel) const { return buffers_.Display(channel); }

int TraceDisplay::SampleBytes() const {
  const int bytes = sampleBytes_ ? sampleBytes_() : 2;
  // The display buffers hold 16-bit samples, so a source that reports 0 or 1 byte must not shrink
  // the size computed in PrepareForSeries.
  return std::max(bytes, 2);
}

// Built afresh at each call, so a changed gain or offset counts from the next drawing. Time window
// and time offset come from entry 0 for every channel, which keeps the channels on one time axis,
// while gain and offset are per channel.
TraceView TraceDisplay::ViewOf(int channel) const {
  const SettingsRecord& settings = Settings();
  TraceView view;
  view.points = shown_.points;
  view.inverted = Inverted(shown_.recordingMode);
  view.sampleIntervalMs = shown_.sampleIntervalMs;
  view.scaleFactor = shown_.scaleFactors[channel];
  view.unit = settings.channelDescriptors[channel].unit;
  view.timeWindowFraction = settings.timeWindowFraction[0];
  view.timeOffsetFraction = settings.timeOffsetFraction[0];
  view.displayGain = settings.displayGain[channel];
  view.displayOffset = settings.displayOffset[channel];
  view.overlay = settings.overlay != 0;
  view.overlayAll = settings.overlayAll != 0;
  view.dimmedOverlay = settings.dimmedOverlay != 0;
  return view;
}

void TraceDisplay::SetClientSize(int width, int height) {
  clientWidth_ = width;
  clientHeight_ = height;
  LayOut();
}

void TraceDisplay::SetStripHeights(int top, int bottom) {
  topMargin_ = std::max(top, TraceLayout::kTopMargin);
  bottomMargin_ = std::max(bottom, TraceLayout::kBottomMargin);
}

// Models beyond the displayed count are sized too; their bands have height 0. The hook runs last
// because the view places its windows from the finished bands.
void TraceDisplay::LayOut() {
  const PixelRect area =
      TraceLayout::TraceArea(clientWidth_, clientHeight_, displayedChannels_, topMargin_, bottomMargin_);
  layout_.Compute(area, Settings().channelHeightFractions, displayedChannels_);
  for (int c = 0; c < kWindows; ++c) {
    const PixelRect& band = layout_.Band(c);
    windows_[c].model->SetSize(band.width, band.height);
  }
  if (hooks_.layoutChanged) hooks_.layoutChanged();
}

// The layout precedes the clearing so that the windows are framed at their new size.
void TraceDisplay::SetDisplayedChannelCount(int n) {
  displayedChannels_ = std::clamp(n, 1, kWindows);
  LayOut();
  ClearWindows();
  if (hooks_.controlsChanged) hooks_.controlsChanged();
}

void TraceDisplay::DropSeparator(int separator, int mouseRow) {
  SettingsRecord& settings = settings_.Current();
  // The new fractions go into the settings first, since LayOut computes the bands from there.
  settings.channelHeightFractions = layout_.DropSeparator(separator, mouseRow, settings.channelHeightFractions);
  LayOut();
  ClearWindows();
  // During a recording the windows stay cleared and DrawNewPoints goes on from the current
  // positions. When idle nothing else would bring the trace back, so it is drawn again from the
  // buffers.
  if (acquisition_.pulsedSeriesRunning || acquisition_.gapFreeRunning) return;
  RedrawFromBuffers();
}

void TraceDisplay::ForgetScaling() {
  for (WindowSlot& window : windows_) window.model->ForgetScaling();
}

void TraceDisplay::ClearScreen() {
  const int settingsChannels = std::clamp(Settings().numberOfChannels, 1, kWindows);
  if (settingsChannels != displayedChannels_) {
    // This call already lays out and clears, so falling through would clear twice.
    SetDisplayedChannelCount(settingsChannels);
    return;
  }
  ClearWindows();
}

void TraceDisplay::ClearWindows() {
  // The constructor sets the channel count without laying out. With 3 channels in the settings the
  // layout still has its initial single band at the first clearing, and this test catches that.
  if (layout_.BandCount() != displayedChannels_) LayOut();
  if (hooks_.clearTraceArea) hooks_.clearTraceArea();
  stored_ = {};
  ForgetScaling();
  for (int c = 0; c < displayedChannels_; ++c) {
    TraceWindowModel& model = *windows_[c].model;
    model.DropDimmedRedraw();
    model.Clear(ViewOf(c), CanvasOf(c));
  }
}

// Copies the description of the sweep being recorded into shown_. Without a series template or a
// sequence the previous values stay. Gap-free recording takes its sample interval from the
// settings, pulsed recording from the running sequence.
void TraceDisplay::ShowAcquisition() {
  shown_.points = acquisition_.pointsOfSweep.load();
  if (const QrSeries* series = acquisition_.seriesTemplate.load()) {
    shown_.recordingMode = series->RecordingMode;
    for (int c = 0; c < kWindows; ++c) shown_.scaleFactors[c] = series->ScaleFactor[c];
  }
  if (acquisition_.gapFreeRunning) {
    shown_.sampleIntervalMs = Settings().gapFreeSampleTimeMs;
  } else if (const QrStimulation* sequence = acquisition_.sequenceToRun.load()) {
    shown_.sampleIntervalMs = sequence->sampleIntervalMs;
  }
}

void TraceDisplay::FollowLiveSweepOf(const TraceDisplay& other) {
  shown_ = other.shown_;
  bufferHoldsLeak_ = other.bufferHoldsLeak_;
  // The windows may have been framed for no sweep yet.
  ForgetScaling();
}

// For each channel, draws from the first undrawn to the last available point and stores the
// position DrawRange returns, so the next call continues there. The buffers now hold live samples,
// hence the stored selection and the leak marks are dropped.
void TraceDisplay::DrawNewPoints() {
  acquisition_.drawingInProgress = true;
  stored_ = {};
  // Must come before the loop, as ViewOf reads the points and the sample interval from shown_.
  ShowAcquisition();
  for (int c = 0; c < displayedChannels_; ++c) {
    const int first = acquisition_.firstNotDrawn[c];
    const int last = acquisition_.lastAvailable[c];
    bufferHoldsLeak_[c] = false;
    const int next =
        windows_[c].model->DrawRange(BuffersOf(c), first, last, TracePen::Trace, DecimatedPolyline::Extent::Incremental,
                                     ViewOf(c), acquisition_.clearRequest[c], CanvasOf(c));
    acquisition_.firstNotDrawn[c] = next;
  }
  acquisition_.drawingInProgress = false;
}

void TraceDisplay::SweepEnded() {
  const SettingsRecord& settings = Settings();
  // The old trace is only kept when one of the two overlay settings is on.
  if (settings.overlay == 0 && settings.overlayAll == 0) return;
  for (int c = 0; c < displayedChannels_; ++c) windows_[c].model->KeepVisibleRange(true);
}

void TraceDisplay::RedrawFromBuffers() {
  // A local flag is passed in place of the acquisition's clearRequest, so a redraw leaves a
  // pending request alone.
  std::atomic<bool> noClear{false};
  for (int c = 0; c < displayedChannels_; ++c) {
    TraceWindowModel& model = *windows_[c].model;
    const TraceView view = ViewOf(c);
    model.Clear(view, CanvasOf(c));
    // The position can lie past the sweep: with 1000 points and a position of 1000, drawing ends
    // at index 999. A result of 0 or less leaves no line to draw, and the window just stays
    // cleared.
    const int last = std::min(acquisition_.firstNotDrawn[c].load(), shown_.points - 1);
    if (last > 0) {
      const TracePen pen = bufferHoldsLeak_[c] ? TracePen::Leak : TracePen::Trace;
      model.DrawRange(BuffersOf(c), 0, last, pen, DecimatedPolyline::Extent::WholeSweep, view, noClear, CanvasOf(c));
    }
  }
}

// Counterpart of ShowAcquisition for stored data. It also sets the acquisition's point count, so
// both agree on the length of the sweep in the buffers. A series without stimulation gets an
// interval of 0.
void TraceDisplay::TakeSeries(const QrSeries& series, int points) {
  shown_.points = points;
  shown_.recordingMode = series.RecordingMode;
  for (int c = 0; c < kWindows; ++c) shown_.scaleFactors[c] = series.ScaleFactor[c];
  shown_.sampleIntervalMs = series.stimulation != nullptr ? series.stimulation->sampleIntervalMs : 0.0;
  acquisition_.pointsOfSweep = points;
}

// Has to succeed before any DrawSweep. A changed channel count clears the windows and resets
// stored_, so callers set stored_ afterwards.
bool TraceDisplay::PrepareForSeries(const QrSeries& series) {
  const int channels = std::clamp<int>(series.NumberOfChannels, 1, Sweep::kMaxChannels);
  const int shown = std::min(channels, kWindows);
  if (shown != displayedChannels_) SetDisplayedChannelCount(shown);
  std::int64_t points = 0;
  for (const Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next()) {
    points = std::max<std::int64_t>(points, sweep->numberOfPoints);
  }
  // The size covers the longest sweep and all the channels of the series, also those without a
  // window: 10000 points of 2 bytes in 2 channels need 40000 bytes. The 64-bit product avoids
  // overflow with long sweeps.
  const std::int64_t bytes = points * SampleBytes() * channels;
  return buffers_.Ensure(static_cast<std::size_t>(bytes));
}

// Works on the stored samples, not on the display buffer, so filtering and subtraction for display
// do not affect the result. TakeSeries must have run for this series, because the sample interval
// is read from shown_.
void TraceDisplay::AnalyseSweep(const QrSeries& series, const Sweep& sweep, int sweepIndex) {
  if (!analyser_ || Settings().noOnlineAnalysis != 0) return;
  const int channels = std::clamp<int>(series.NumberOfChannels, 1, Sweep::kMaxChannels);
  const int points = std::max(0, sweep.numberOfPoints);
  // The channels lie one after the other, each sweep.numberOfPoints long: with 1000 points,
  // channel 1 starts at 1000. Points missing from a short buffer stay 0.
  std::vector<std::int16_t> blocks(static_cast<std::size_t>(points) * channels, 0);
  for (int c = 0; c < channels; ++c) {
    const int held = PointsHeld(sweep, c, false);
    std::copy_n(sweep.data[c].begin(), held, blocks.begin() + static_cast<std::ptrdiff_t>(c) * points);
  }
  const int active = Settings().activeChannel;
  SweepAnalysisRequest request;
  request.sequence = series.stimulation.get();
  request.sweepStart = sweep.timeStamp;
  request.gapFree = series.gapFree != 0;
  request.recordingMode = series.RecordingMode;
  request.points = points;
  request.channels = channels;
  // Points into the local vector, so the analyser may use it only during the call.
  request.samples = blocks.data();
  // An active channel outside the series falls back to channel 0.
  request.activeChannelScale = series.ScaleFactor[active >= 0 && active < channels ? active : 0];
  request.holdingMv = series.holdingPotentialMv;
  request.sampleIntervalS = shown_.sampleIntervalMs / 1000.0;
  request.sweepIndex = sweepIndex;
  request.temperature = sweep.temperatureC;
  const std::string line = analyser_(request);
  if (!line.empty()) host_.WriteLine(line);
}

// Fills the channel's display buffer from the sweep, corrects and filters it there, then draws it
// in one piece. With showPn on, the leak trace follows through the same buffer. Sweeps without
// held points leave buffer and positions untouched.
void TraceDisplay::DrawSweep(const QrSeries& series, const Sweep& sweep, int channel) {
  const SettingsRecord& settings = Settings();
  const std::span<std::int16_t> display = buffers_.Display(channel);
  const int points = std::min<int>(PointsHeld(sweep, channel, false), static_cast<int>(display.size()));
  if (points <= 0) return;
  const std::span<std::int16_t> samples = display.first(points);
  const QrStimulation* stimulation = series.stimulation.get();
  // The leak buffer must cover every point drawn, since it is indexed alongside the data below.
  const bool leaks = HasLeakPulses(series) && sweep.leakFlag != 0 && PointsHeld(sweep, channel, true) >= points;
  const SampleBuffer& data = sweep.data[channel];
  // The data is shown as stored when leak subtraction is on or there is no leak. Otherwise the
  // leak is added back to it sample by sample.
  if (!leaks || settings.leakSubtraction != 0) {
    std::copy_n(data.begin(), points, samples.begin());
    if (series.gapFree == 0 && stimulation != nullptr) {
      // sweepNumber counts from 1, the stimulation from 0; a sweep number of 0 also gives index 0.
      const int sweepIndex = std::max(0, sweep.sweepNumber - 1);
      if (settings.capacitySubtract != 0) stimulation->SubtractCapacityTransients(samples, sweepIndex, host_);
      if (settings.subtractBaseline != 0) stimulation->SubtractBaseline(samples, sweepIndex, host_);
    }
  } else {
    const SampleBuffer& leak = sweep.leakData[channel];
    for (int i = 0; i < points; ++i) samples[i] = Saturated(data[i] + leak[i]);
  }
  bufferHoldsLeak_[channel] = false;
  acquisition_.firstNotDrawn[channel] = 0;
  acquisition_.lastAvailable[channel] = points - 1;
  // Corner frequency as a fraction of the sampling rate: 1000 Hz at 0.1 ms per sample gives 0.1.
  const double fc = settings.filterFrequencyHz * shown_.sampleIntervalMs / 1000.0;
  if (settings.filterFrequencyHz > 0.0) GaussianFilter(fc, samples.data(), samples.data(), points);
  TraceWindowModel& model = *windows_[channel].model;
  const TraceView view = ViewOf(channel);
  acquisition_.firstNotDrawn[channel] =
      model.DrawRange(BuffersOf(channel), 0, points - 1, TracePen::Trace, DecimatedPolyline::Extent::WholeSweep, view,
                      acquisition_.clearRequest[channel], CanvasOf(channel));
  if (view.dimmedOverlay) model.KeepVisibleRange(false);
  // The leak overwrites the trace in the buffer. bufferHoldsLeak_ records this, so that
  // RedrawFromBuffers picks the leak pen.
  if (settings.showPn != 0 && leaks) {
    std::copy_n(sweep.leakData[channel].begin(), points, samples.begin());
    bufferHoldsLeak_[channel] = true;
    acquisition_.firstNotDrawn[channel] = 0;
    acquisition_.lastAvailable[channel] = points - 1;
    acquisition_.firstNotDrawn[channel] =
        model.DrawRange(BuffersOf(channel), 0, points - 1, TracePen::Leak, DecimatedPolyline::Extent::WholeSweep, view,
                        acquisition_.clearRequest[channel], CanvasOf(channel));
  }
}

bool TraceDisplay::ShowStoredSeries(const DataFile* file, int seriesIndex) {
  if (file == nullptr) return false;
  const QrSeries* series = file->SeriesAt(seriesIndex);
  if (series == nullptr || series->SweepCount() == 0) return false;
  if (Settings().redrawShowsNumbers != 0) return ShowNumbers(file, seriesIndex, -1);
  if (!PrepareForSeries(*series)) return false;
  // Sets the first sweep's length so the windows can be framed before the loop. The sweep count
  // test above guarantees that this sweep exists.
  TakeSeries(*series, series->sweeps->numberOfPoints);
  std::string title = "Series " + std::to_string(seriesIndex + 1) + ": ";
  title += series->stimulation != nullptr ? series->stimulation->name : std::string();
  title += "; " + series->comment;
  if (titleLines_) {
    host_.WriteLine(" ");
    host_.WriteLine(title);
  }
  for (int c = 0; c < displayedChannels_; ++c) {
    acquisition_.clearRequest[c] = true;
    windows_[c].model->ForgetScaling();
    windows_[c].model->EnsureScaling(ViewOf(c), CanvasOf(c));
  }
  int index = 0;
  for (const Sweep* sweep = series->sweeps.get(); sweep != nullptr; sweep = sweep->Next(), ++index) {
    AnalyseSweep(*series, *sweep, index);
    // Sweeps may differ in length, so the point count is renewed before each is drawn.
    TakeSeries(*series, sweep->numberOfPoints);
    for (int c = 0; c < displayedChannels_; ++c) DrawSweep(*series, *sweep, c);
  }
  // Set last, because PrepareForSeries may have cleared the windows and with them this record.
  stored_ = {seriesIndex, -1};
  return true;
}

bool TraceDisplay::ShowStoredSweep(const DataFile* file, int seriesIndex, int sweepIndex) {
  if (file == nullptr) return false;
  const QrSeries* series = file->SeriesAt(seriesIndex);
  if (series == nullptr || series->SweepCount() == 0) return false;
  const Sweep* sweep = series->SweepAt(sweepIndex);
  if (sweep == nullptr) return false;
  if (Settings().redrawShowsNumbers != 0) return ShowNumbers(file, seriesIndex, sweepIndex);
  if (!PrepareForSeries(*series)) return false;
  TakeSeries(*series, sweep->numberOfPoints);
  AnalyseSweep(*series, *sweep, sweepIndex);
  for (int c = 0; c < displayedChannels_; ++c) {
    windows_[c].model->ForgetScaling();
    DrawSweep(*series, *sweep, c);
  }
  stored_ = {seriesIndex, sweepIndex};
  return true;
}

bool TraceDisplay::PrepareForStoredSeries(const DataFile* file, int seriesIndex) {
  const QrSeries* series = file != nullptr ? file->SeriesAt(seriesIndex) : nullptr;
  return series != nullptr && PrepareForSeries(*series);
}

bool TraceDisplay::ShowNumbers(const DataFile* file, int seriesIndex, int sweepIndex) {
  if (file == nullptr || !textBuilder_) return false;
  const QrSeries* series = file->SeriesAt(seriesIndex);
  if (series == nullptr || series->SweepCount() == 0) return false;
  // A negative index stands for the whole series; any other must name an existing sweep.
  if (sweepIndex >= 0 && series->SweepAt(sweepIndex) == nullptr) return false;
  if (!PrepareForSeries(*series)) return false;
  for (int c = 0; c < displayedChannels_; ++c) {
    const std::string text = textBuilder_(*series, sweepIndex, c);
    if (numbersSink_) numbersSink_(c, text);
  }
  return true;
}
