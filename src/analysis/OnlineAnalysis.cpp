/*
 * Reduces each sweep or gap-free chunk to one entry of plot values and one line of text.
 * AnalyseSweep does the work: it picks channels and sample windows from the settings and the
 * stimulation sequence, measures them, stores the entry in data_ and then tells the listener.
 * Gap-free chunks take the same path without a sequence. Sample statistics stay raw in the entry,
 * and the scale is stored beside them and applied when text is made.
 */
#include "analysis/OnlineAnalysis.h"

#include <algorithm>
#include <cmath>

#include "analysis/AnalysisWindow.h"
#include "analysis/CapacitanceAnalysis.h"
#include "base/HostPort.h"
#include "base/NumberFormat.h"
#include "data/RecordingMode.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"

namespace {

// The sample range of segment index + offset of sweep k (the last segment when beyond); 0 .. 0 when negative.
SampleRange SegmentWindow(const QrStimulation& sequence, int index, int offset, int k, HostPort& host) {
  const auto range = sequence.SegmentRange(index, k, offset, host);
  if (!range) return {};
  return {range->first, range->last};
}

// Offsets A and B are subtracted after scaling: means of 200 and 100 with scale 1, K = 1, A = 10
// and B = 5 give 190 / 95 = 2. A zero divisor or a result that is not finite gives 0, so the plot
// gets a number in every case.
double RatioOf(const SettingsRecord& settings, double mean1, double mean2, double scale) {
  const double divisor = mean2 * scale - settings.onlineB;
  if (divisor == 0.0) return 0.0;
  const double ratio = settings.onlineK * (mean1 * scale - settings.onlineA) / divisor;
  return std::isfinite(ratio) ? ratio : 0.0;
}

bool NegatedMode(int recordingMode) { return recordingMode == kInsideOut || recordingMode == kOnCell; }

}  // namespace

// Keeps a reference to host, which must outlive this object.
OnlineAnalysis::OnlineAnalysis(HostPort& host, SettingsSource settings)
    : host_(host), settings_(std::move(settings)), data_(host.LocalTime()) {}

// Asks the source at each call, so a changed record is used from the next sweep on. Without a
// source or a record it falls back to default settings, and callers get a valid reference either
// way.
const SettingsRecord& OnlineAnalysis::Settings() const {
  static const SettingsRecord defaults;
  const SettingsRecord* settings = settings_ ? settings_() : nullptr;
  return settings != nullptr ? *settings : defaults;
}

std::string OnlineAnalysis::AnalyseSweep(const SweepAnalysisRequest& request) {
  const SettingsRecord& settings = Settings();
  const QrStimulation* sequence = request.gapFree ? nullptr : request.sequence;
  // Returning here or at the next check stores nothing and does not call the listener; the empty
  // string tells the caller so.
  if (settings.noOnlineAnalysis != 0 || (sequence == nullptr && !request.gapFree)) return {};
  const int points = request.points;
  const int channels = request.channels;
  if (points <= 0 || channels <= 0 || request.samples == nullptr || request.sweepIndex < 0) return {};

  // An active channel out of range falls back to 0, while the ratio channels below are clamped to
  // the nearest one: with two channels, a setting of 5 means channel 0 here but channel 1 there.
  const int active = settings.activeChannel >= 0 && settings.activeChannel < channels ? settings.activeChannel : 0;
  int channel1 = active;
  int channel2 = active;
  if (settings.onlineRatioMode == 1) {
    channel1 = std::clamp(settings.onlineChannel1, 0, channels - 1);
    channel2 = std::clamp(settings.onlineChannel2, 0, channels - 1);
  }
  // A negative mode in the request means it has none of its own, and the mode in the settings is
  // used.
  const bool negated = NegatedMode(request.recordingMode >= 0 ? request.recordingMode : settings.recordingMode);
  const auto samplesOf = [&](int channel) {
    return ChannelSamples::Of(request.samples, points, channels, channel, request.interleaved, negated);
  };
  const ChannelSamples samples1 = samplesOf(channel1);
  const ChannelSamples samples2 = samplesOf(channel2);

  const int index = request.sweepIndex;
  // The sequence counts sweeps from 1, while the stored entries count from 0.
  const int k = index + 1;
  const double dt = request.sampleIntervalS;
  OnlineAnalysisData::Entry entry;
  SampleRange segment1{0, points - 1};
  SampleRange segment2 = segment1;
  // Without a sequence there are no segments, so the whole chunk is the window and its length is
  // the duration: 1000 points at 0.0001 s give 100 ms.
  if (sequence == nullptr) {
    entry.voltageMv = request.holdingMv;
    entry.durationMs = points * dt * 1000.0;
  } else {
    const auto relevant = sequence->RelevantSegment(k, settings.xSegmentOffset, request.holdingMv, host_);
    entry.voltageMv = relevant.voltageMv;
    entry.durationMs = relevant.durationMs;
    segment1 = SegmentWindow(*sequence, sequence->relevantYSegment, settings.ySegmentOffset, k, host_);
    segment2 = SegmentWindow(*sequence, sequence->secondRelevantYSegment, settings.onlineYSegment2Offset, k, host_);
  }
  // The same percentages narrow both segments, and the windows are also given the number of points
  // present.
  const auto percent = AnalysisWindow::Percent::Limited(settings.onlineStartPercent, settings.onlineEndPercent);
  const AnalysisWindow window1 = AnalysisWindow::Of(segment1, points, percent);
  const AnalysisWindow window2 = AnalysisWindow::Of(segment2, points, percent);

  double baseline = 0.0;
  if (sequence != nullptr && settings.subtractBaseline != 0) {
    // The baseline is the mean of the sweep's first segment, limited to the points present, and is
    // measured on the first channel's samples.
    const SampleRange first = SampleRange::Limited(SegmentWindow(*sequence, 0, 0, k, host_), points);
    baseline = TruncatedMean(samples1, first.first, first.last);
  }

  const WindowStatistics statistics1 = WindowStatistics::Measure(samples1, window1);
  const WindowStatistics statistics2 = WindowStatistics::Measure(samples2, window2);
  const double scale = request.activeChannelScale;
  entry.index = index;
  entry.timeS = data_.SecondsSinceStart(index, request.sweepStart);
  entry.temperature = request.temperature;
  // The baseline is taken off minimum, maximum and mean only; the integral and the ratio use the
  // means as measured.
  entry.min = statistics1.min - baseline;
  entry.max = statistics1.max - baseline;
  entry.mean = statistics1.mean - baseline;
  const double integralMean =
      settings.onlineIntegralMode == 1 ? statistics1.mean - statistics1.tailMean : statistics1.mean;
  // Mean times duration: a mean of 200 over 1000 points at 0.0001 s gives 20. In integral mode 1
  // the tail's mean is subtracted first.
  entry.integral = integralMean * window1.window.Points() * dt;
  entry.ratio = RatioOf(settings, statistics1.mean, statistics2.mean, scale);

  std::string note;
  // Needs the sequence, so gap-free chunks skip it. The results are stored in display units: 2e-11
  // F becomes 20 pF.
  if (sequence != nullptr && settings.capacityAnalysisOn != 0) {
    const auto outcome = CapacitanceAnalysis::AnalyseSweep(*sequence, index, request.holdingMv, samples1, points, scale,
                                                           settings, host_);
    entry.capacitancePf = outcome.values.cmF / 1e-12;
    entry.seriesResistanceMOhm = outcome.values.rsOhm / 1e6;
    entry.membraneResistanceMOhm = outcome.values.rmOhm / 1e6;
    note = outcome.note;
  }
  data_.Store(index, entry, scale);

  std::string line = "sweep: " + std::to_string(k);
  if (sequence != nullptr) line += "/" + std::to_string(sequence->numberOfSweeps);
  // In current clamp the same field holds the relevant segment's current, so only the unit in the
  // text changes.
  line += "; " + FormatGeneral(entry.voltageMv, 6) + (settings.currentClamp != 0 ? "pA; " : "mV; ");
  line += FormatGeneral(entry.durationMs, 6) + "ms" + note;
  // A recording may have more channels than there are descriptors; the last descriptor then
  // supplies the unit.
  const int unitChannel = std::min(active, SettingsRecord::kChannelDescriptors - 1);
  const std::string& unit = settings.channelDescriptors[static_cast<std::size_t>(unitChannel)].unit;
  line += "; mean: " + FormatWithPrefix(entry.mean * scale, unit);
  line += "; max: " + FormatWithPrefix(entry.max * scale, unit);
  line += "; min: " + FormatWithPrefix(entry.min * scale, unit);
  // Called after the entry is stored, so the listener already finds this sweep in the data.
  Changed();
  return line;
}

std::string OnlineAnalysis::AnalyseGapFreeChunk(int chunkIndex, const SystemTime& chunkStart, int points, int channels,
                                                const std::int16_t* interleaved, double activeChannelScale,
                                                double holdingMv, double sampleIntervalS, double temperature) {
  SweepAnalysisRequest request;
  request.sweepStart = chunkStart;
  // This flag makes AnalyseSweep work without a sequence; the chunk number takes the place of the
  // sweep index.
  request.gapFree = true;
  request.interleaved = true;
  request.points = points;
  request.channels = channels;
  request.samples = interleaved;
  request.activeChannelScale = activeChannelScale;
  request.holdingMv = holdingMv;
  request.sampleIntervalS = sampleIntervalS;
  request.sweepIndex = chunkIndex;
  request.temperature = temperature;
  return AnalyseSweep(request);
}

OnlineAnalysisData::PlotArrays OnlineAnalysis::SelectPlotArrays() const {
  const SettingsRecord& settings = Settings();
  return data_.SelectPlotArrays(OnlineAnalysisData::XValueOf(settings.onlineXValue),
                                OnlineAnalysisData::YValueOf(settings.onlineYValue));
}

std::string OnlineAnalysis::ValuesText() const {
  const OnlineAnalysisData::PlotArrays arrays = SelectPlotArrays();
  // Raw y values still need the scale; the others are already in their final unit and are
  // multiplied by 1.
  const double yFactor = arrays.yRaw ? arrays.scale : 1.0;
  std::string text;
  // Relies on yValues being at least as long as xValues.
  for (std::size_t i = 0; i < arrays.xValues.size(); ++i)
    text += FormatGeneral(arrays.xValues[i], 10) + "\t" + FormatGeneral(arrays.yValues[i] * yFactor, 10) + "\r\n";
  return text;
}

void OnlineAnalysis::CopyValuesToClipboard() { host_.SetClipboardText(ValuesText()); }

// Takes the lock that Changed holds during the call, so once this returns the previous listener is
// no longer running and will not be called again.
void OnlineAnalysis::SetChangeListener(std::function<void()> listener) {
  std::lock_guard guard(listenerLock_);
  listener_ = std::move(listener);
}

void OnlineAnalysis::Changed() {
  std::lock_guard guard(listenerLock_);
  // Runs under a lock that is not recursive, so the listener must neither set a new listener nor
  // analyse a sweep itself.
  if (listener_) listener_();
}
