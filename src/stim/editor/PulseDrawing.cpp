#include "stim/editor/PulseDrawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/trace/DecimatedPolyline.h"
#include "stim/QrStimulation.h"

namespace {

constexpr int kMargin = 4;  // pixels kept free on either side of the protocol
constexpr double kFarOutside = 100000.0;

bool operator!=(ScreenPoint a, ScreenPoint b) { return a.x != b.x || a.y != b.y; }

// Points of a segment in sweep k, never beyond the longest sweep.
long long PointsOf(const QrStimSegment& segment, int k, double sampleIntervalMs, int maxPoints, HostPort& host) {
  if (segment.IsWave()) return segment.WavePointCount();
  const double points = segment.Time(k, sampleIntervalMs, host) / sampleIntervalMs;
  if (!(points > 0.0)) return 0;
  return static_cast<long long>(std::min(points, static_cast<double>(maxPoints)));
}

// A run of screen points: drawn as a polyline, or as the trace display draws long traces.
void AppendRun(const std::vector<ScreenPoint>& points, TracePath& path) {
  if (points.size() > static_cast<std::size_t>(PulseDrawing::kPolylinePoints)) {
    DecimatedPolyline::Append(points, DecimatedPolyline::Extent::WholeSweep, path);
    return;
  }
  path.MoveTo(points.front());
  for (std::size_t i = 1; i < points.size(); ++i) path.LineTo(points[i]);
}

void AddPoint(std::vector<ScreenPoint>& points, ScreenPoint point) {
  if (points.empty() || points.back() != point) points.push_back(point);
}

// The smallest and largest sine over the phases between two angles (continuous, which the points follow closely
// wherever a column holds enough of them to matter).
struct SineEnvelope {
  double low;
  double high;
};

SineEnvelope EnvelopeOf(double fromPhase, double toPhase) {
  constexpr double kTurn = 2.0 * std::numbers::pi;
  const double low = std::min(fromPhase, toPhase);
  const double high = std::max(fromPhase, toPhase);
  if (!(high - low < kTurn)) return {-1.0, 1.0};
  SineEnvelope envelope{std::min(std::sin(low), std::sin(high)), std::max(std::sin(low), std::sin(high))};
  const auto reaches = [&](double phase) { return phase + kTurn * std::ceil((low - phase) / kTurn) <= high; };
  if (reaches(std::numbers::pi / 2.0)) envelope.high = 1.0;
  if (reaches(1.5 * std::numbers::pi)) envelope.low = -1.0;
  return envelope;
}

}  // namespace

// Point and voltage to pixels: x = point * (width - 10) / max points + 4, y from the bottom up over the range.
class PulseDrawing::Scale {
 public:
  Scale(int width, int height, int maxPoints, double minimumMv, double maximumMv)
      : width_(width), height_(height), maxPoints_(maxPoints), minimumMv_(minimumMv), maximumMv_(maximumMv) {}

  int Width() const { return width_; }
  long long MaxPoints() const { return maxPoints_; }
  long long Span() const { return width_ - 10; }

  int X(long long point) const { return static_cast<int>(point * Span() / maxPoints_) + kMargin; }
  // The first point drawn in pixel column x or to its right.
  long long FirstPointAt(long long x) const {
    const long long scaled = (x - kMargin) * maxPoints_;
    return scaled <= 0 ? 0 : (scaled + Span() - 1) / Span();
  }
  int Y(double mv) const {
    const double y = height_ - (mv - minimumMv_) * (height_ - 10) / (maximumMv_ - minimumMv_) - kMargin;
    if (std::isnan(y)) return height_;
    return static_cast<int>(std::clamp(y, -kFarOutside, kFarOutside));
  }

 private:
  int width_;
  int height_;
  long long maxPoints_;
  double minimumMv_;
  double maximumMv_;
};

namespace {

struct SegmentPlace {
  long long start;  // its first point in the sweep
  long long length;
};

// Point i = 1 .. length at level + amplitude * sin(i * omega); a long sine by the envelope of each pixel column.
void AddSinePoints(const QrStimSegment& segment, double level, double sampleIntervalMs, const SegmentPlace& place,
                   const auto& scale, std::vector<ScreenPoint>& points) {
  const double amplitude = segment.vFactor;
  const double omega = 2.0 * std::numbers::pi * segment.tFactor * sampleIntervalMs / 1000.0;
  if (place.length <= PulseDrawing::kPointByPointLimit) {
    for (long long i = 1; i <= place.length; ++i) {
      AddPoint(points, {scale.X(place.start + i), scale.Y(level + amplitude * std::sin(i * omega))});
    }
    return;
  }
  const long long lastX = scale.X(place.start + place.length);
  for (long long x = scale.X(place.start + 1); x <= lastX; ++x) {
    const long long first = std::max(scale.FirstPointAt(x) - place.start, 1LL);
    const long long last = std::min(scale.FirstPointAt(x + 1) - 1 - place.start, place.length);
    if (last < first) continue;
    const double fromPhase = first * omega;
    const double toPhase = last * omega;
    const SineEnvelope envelope = EnvelopeOf(fromPhase, toPhase);
    const int column = static_cast<int>(x);
    AddPoint(points, {column, scale.Y(level + amplitude * std::sin(fromPhase))});
    AddPoint(points, {column, scale.Y(level + amplitude * envelope.low)});
    AddPoint(points, {column, scale.Y(level + amplitude * envelope.high)});
    AddPoint(points, {column, scale.Y(level + amplitude * std::sin(toPhase))});
  }
}

// Wave point i - 1 at point i = 1 .. count; a long wave as the first, extreme and last points of each column.
void AddWavePoints(const QrStimSegment& segment, const SegmentPlace& place, const auto& scale,
                   std::vector<ScreenPoint>& points) {
  const auto& wave = segment.wavePoints;
  const long long count = std::min(place.length, static_cast<long long>(wave.size()));
  if (count <= PulseDrawing::kPointByPointLimit) {
    for (long long i = 1; i <= count; ++i) AddPoint(points, {scale.X(place.start + i), scale.Y(wave[i - 1])});
    return;
  }
  long long i = 1;
  while (i <= count) {
    const int x = scale.X(place.start + i);
    const int firstY = scale.Y(wave[i - 1]);
    int low = firstY;
    int high = firstY;
    int lastY = firstY;
    for (++i; i <= count && scale.X(place.start + i) == x; ++i) {
      lastY = scale.Y(wave[i - 1]);
      low = std::min(low, lastY);
      high = std::max(high, lastY);
    }
    for (const int y : {firstY, low, high, lastY}) AddPoint(points, {x, y});
  }
}

}  // namespace

PulseDrawing PulseDrawing::Draw(const QrStimulation* sequence, double vHoldMv, const Extent& extent, HostPort& host,
                                int width, int height) {
  PulseDrawing drawing;
  if (sequence == nullptr) {
    drawing.text_ = "NO STIM";
    return drawing;
  }
  if (!extent.maxTimeMs) {
    drawing.text_ = "NEGATIVE TIME";
    return drawing;
  }
  if (!extent.maxPoints || *extent.maxPoints <= 0) {
    drawing.text_ = "0 POINTS";
    return drawing;
  }
  QrStimulation::VoltageBounds range = sequence->VoltageRange(vHoldMv, host);
  if (!(range.maximumMv > range.minimumMv)) range.minimumMv = range.maximumMv - 1.0;
  const Scale scale(std::max(width, 11), height, *extent.maxPoints, range.minimumMv, range.maximumMv);
  const int holdingY = scale.Y(vHoldMv);
  drawing.holding_.MoveTo({0, holdingY});
  drawing.holding_.LineTo({width, holdingY});
  const int sweeps = sequence->AnySegmentChangesPerSweep() ? sequence->numberOfSweeps : 1;
  long long total = 0;
  long long largest = 1;
  for (int k = 1; k <= sweeps; ++k) {
    const long long work = SweepWork(*sequence, k, scale, host);
    total += work;
    largest = std::max(largest, work);
  }
  if (total <= kPointBudget) {
    for (int k = 1; k <= sweeps; ++k) drawing.DrawSweep(*sequence, k, vHoldMv, scale, host);
    return drawing;
  }
  const long long drawn = std::clamp(kPointBudget / largest, 2LL, static_cast<long long>(sweeps));
  for (long long i = 0; i < drawn; ++i) {
    const int k = 1 + static_cast<int>(i * (sweeps - 1) / (drawn - 1));
    drawing.DrawSweep(*sequence, k, vHoldMv, scale, host);
  }
  return drawing;
}

// The points DrawSweep works through for sweep k: one per step, every point of a wave, a short sine point by
// point and a long one per pixel column.
long long PulseDrawing::SweepWork(const QrStimulation& sequence, int k, const Scale& scale, HostPort& host) {
  long long work = 0;
  for (const QrStimSegment* segment = sequence.segments.get(); segment != nullptr; segment = segment->Next()) {
    const long long length =
        PointsOf(*segment, k, sequence.sampleIntervalMs, static_cast<int>(scale.MaxPoints()), host);
    if (segment->IsWave()) {
      work += length;
    } else if (segment->IsSine()) {
      work += length <= kPointByPointLimit ? length : 4LL * scale.Width();
    }
    work += 2;
  }
  return work;
}

void PulseDrawing::DrawSweep(const QrStimulation& sequence, int k, double vHoldMv, const Scale& scale, HostPort& host) {
  const bool absolute = sequence.absoluteVoltages != 0;
  const double sampleIntervalMs = sequence.sampleIntervalMs;
  ScreenPoint pen{scale.X(0), scale.Y(vHoldMv)};
  SegmentPlace place{0, 0};
  int index = 0;
  for (const QrStimSegment* segment = sequence.segments.get(); segment != nullptr; segment = segment->Next(), ++index) {
    TracePath& path = index == sequence.relevantXSegment ? relevant_ : segments_;
    const double level = segment->GetVoltage(k, vHoldMv, absolute, host);
    place.length = PointsOf(*segment, k, sampleIntervalMs, static_cast<int>(scale.MaxPoints()), host);
    // Every kind but the ramp starts with a step to its level; the ramp runs from where the last segment ended.
    std::vector<ScreenPoint> points{pen};
    if (!segment->IsRamp()) AddPoint(points, {scale.X(place.start), scale.Y(level)});
    if (segment->IsSine()) {
      AddSinePoints(*segment, level, sampleIntervalMs, place, scale, points);
    } else if (segment->IsWave()) {
      AddWavePoints(*segment, place, scale, points);
    } else {
      AddPoint(points, {scale.X(place.start + place.length), scale.Y(level)});
    }
    AppendRun(points, path);
    pen = points.back();
    place.start += place.length;
  }
  ++sweepsDrawn_;
}
