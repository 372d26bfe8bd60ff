/*
 * Turns a stimulation sequence, an owned list of segments, into point counts, durations, voltage
 * ranges and the command samples of a sweep, and corrects recorded samples with the same segment
 * timing. Levels and durations are asked from the segments for a sweep k that counts from 1; the
 * two functions that correct recordings take a sweepIndex that counts from 0 and add 1.
 * MakeTemplate counts the points and tests the levels before it writes the first sample. Failures
 * of these checks go to the host as an alert and come back as false or an empty optional.
 */
#include "stim/QrStimulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "base/HostPort.h"
#include "base/NumberFormat.h"
#include "stim/StimMath.h"

namespace {
constexpr char kNegativeTime[] = "negative time";
constexpr char kBadSampleInterval[] = "invalid sample interval";
constexpr char kTooManyPoints[] = "too many points in sweep";
// Kept as a double so that a computed point count can be compared before it is cast; the largest
// 32-bit integer is exact in a double.
constexpr double kMaxPointsPerSweep = std::numeric_limits<std::int32_t>::max();

// The name counts as nil in any mix of upper and lower case, but just with these three letters:
// "nil2" is an ordinary name.
bool IsNil(const std::string& name) {
  return name.size() == 3 && (name[0] == 'N' || name[0] == 'n') && (name[1] == 'I' || name[1] == 'i') &&
         (name[2] == 'L' || name[2] == 'l');
}

// Points of one segment in sweep k (a WAVE segment has one per wave point), or an alert and nothing.
std::optional<long long> SegmentPoints(const QrStimSegment& segment, int k, double sampleIntervalMs, HostPort& host) {
  // Taken from the stored points directly, so that no rounding of a duration divided by the
  // interval can lose one.
  if (segment.IsWave()) return segment.WavePointCount();
  const double points = segment.Time(k, sampleIntervalMs, host) / sampleIntervalMs;
  if (points < 0.0) {
    host.Alert(kNegativeTime);
    return std::nullopt;
  }
  // The negated comparison also refuses NaN, which passes the test for negative values above.
  // After it the cast is within range.
  if (!(points <= kMaxPointsPerSweep)) {
    host.Alert(kTooManyPoints);
    return std::nullopt;
  }
  // Part of a sample is dropped: 0.75 ms at an interval of 0.5 ms is 1.5 and gives 1 point.
  return static_cast<long long>(points);
}

bool SampleIntervalUsable(double sampleIntervalMs, HostPort& host) {
  // The interval is a divisor in the point counts. NaN fails the first comparison, infinity the
  // second test.
  if (sampleIntervalMs > 0.0 && std::isfinite(sampleIntervalMs)) return true;
  host.Alert(kBadSampleInterval);
  return false;
}

// Average of the samples before limit (a point position), as sum / (count + 1e-60).
double MeanBefore(std::span<const std::int16_t> samples, double limit) {
  // The tiny addend makes the mean of no samples 0 instead of 0 / 0, and vanishes in rounding as
  // soon as one sample is counted. A limit of 2.5 takes samples 0, 1 and 2.
  double sum = 0.0;
  double count = 0.0;
  for (std::size_t j = 0; j < samples.size() && static_cast<double>(j) < limit; ++j) {
    sum += samples[j];
    count += 1.0;
  }
  return sum / (count + 1e-60);
}

// Sweep 1's value when no duration varies, else the largest over every sweep; nothing when a sweep fails.
template <typename PerSweep>
auto MaxOverSweeps(const QrStimulation& stimulation, PerSweep valueOfSweep) -> decltype(valueOfSweep(1)) {
  // Sweep 1 is evaluated in any case, so its failure is reported even when nothing varies. With
  // fewer than two sweeps its value is also the maximum.
  auto maximum = valueOfSweep(1);
  if (!maximum || !stimulation.AnyDurationVaries()) return maximum;
  for (int k = 2; k <= stimulation.numberOfSweeps; ++k) {
    const auto value = valueOfSweep(k);
    if (!value) return std::nullopt;
    maximum = std::max(*maximum, *value);
  }
  return maximum;
}

// What of a segment cannot be played in this sweep (a value that is no finite number would be played as 0 mV,
// the DAC value of NaN, or as full scale); empty when all can.
std::string UnplayableValue(const QrStimSegment& segment, double level) {
  const auto described = [](const char* what, double value, const char* unit) {
    return std::string(what) + " is " + FormatGeneral(value, 8) + unit;
  };
  // The points of a WAVE segment are what gets written to the template, so they are tested in
  // place of the level.
  if (segment.IsWave()) {
    for (const double point : segment.wavePoints)
      if (!std::isfinite(point)) return described("a wave point", point, " mV");
    return {};
  }
  if (!std::isfinite(level)) return described("its level", level, " mV");
  if (segment.IsSine() && !std::isfinite(segment.vFactor))
    return described("its sine amplitude", segment.vFactor, " mV");
  if (segment.IsSine() && !std::isfinite(segment.tFactor))
    return described("its sine frequency", segment.tFactor, " Hz");
  return {};
}

// Refused before anything is written.
bool LevelsPlayable(const QrStimulation& stimulation, int k, bool leak, double leakScale, double vHoldMv,
                    HostPort& host) {
  int index = 0;
  for (const QrStimSegment* segment = stimulation.segments.get(); segment != nullptr;
       segment = segment->Next(), ++index) {
    double level = segment->GetVoltage(k, vHoldMv, stimulation.absoluteVoltages != 0, host);
    // Must stay the same calculation as in MakeTemplate, or the level tested here would not be the
    // level played.
    if (leak) level = (level - vHoldMv) * leakScale + stimulation.leakHoldingMv;
    const std::string unplayable = UnplayableValue(*segment, level);
    if (!unplayable.empty()) {
      host.Alert("Sequence \"" + stimulation.name + "\", sweep " + std::to_string(k) + ": segment " +
                 std::to_string(index) + " cannot be played, " + unplayable);
      return false;
    }
  }
  return true;
}

template <typename Sample>
void StoreSample(std::byte* at, double value) {
  // The target is a plain byte position; memcpy stores the sample there without any demand on its
  // alignment.
  const Sample sample = TruncateSaturated<Sample>(value);
  std::memcpy(at, &sample, sizeof sample);
}
}  // namespace

QrStimulation::QrStimulation() {
  for (int i = 0; i < static_cast<int>(channelEntries.size()); ++i) channelEntries[i].number = i;
}

// The fields are copied by the assignment operator, so the list of them is kept in one place.
QrStimulation::QrStimulation(const QrStimulation& other) : ListObject<QrStimulation>(other) { *this = other; }

QrStimulation& QrStimulation::operator=(const QrStimulation& other) {
  if (this == &other) return *this;
  // The segments are copied one by one, and their owner still points to the other sequence until
  // the loop below redirects it. The base class is not assigned, so this sequence keeps its own
  // place in its list. A new field must be added below by hand, or the target keeps its old value.
  segments = ListCopy(other.segments.get());
  for (QrStimSegment* segment = segments.get(); segment != nullptr; segment = segment->Next()) segment->owner = this;
  name = other.name;
  sampleIntervalMs = other.sampleIntervalMs;
  reservedTime = other.reservedTime;
  sweepIntervalS = other.sweepIntervalS;
  numberOfSweeps = other.numberOfSweeps;
  numberOfRepeats = other.numberOfRepeats;
  repeatWaitS = other.repeatWaitS;
  linkedSequence = other.linkedSequence;
  linkWaitS = other.linkWaitS;
  numberOfLeaks = other.numberOfLeaks;
  leakSize = other.leakSize;
  leakHoldingMv = other.leakHoldingMv;
  leakAlternate = other.leakAlternate;
  reservedInt16 = other.reservedInt16;
  leakDelayS = other.leakDelayS;
  reservedInt18 = other.reservedInt18;
  relevantXSegment = other.relevantXSegment;
  relevantYSegment = other.relevantYSegment;
  writeEnable = other.writeEnable;
  reservedInt22 = other.reservedInt22;
  secondRelevantYSegment = other.secondRelevantYSegment;
  reservedInts24 = other.reservedInts24;
  absoluteVoltages = other.absoluteVoltages;
  reservedInts28 = other.reservedInts28;
  channelEntries = other.channelEntries;
  reservedDouble32 = other.reservedDouble32;
  reservedInt33 = other.reservedInt33;
  useAlternativeOutput = other.useAlternativeOutput;
  waitBeforeFirstSweep = other.waitBeforeFirstSweep;
  return *this;
}

// Three segments of 10 ms at an interval of 0.1 ms give 100 points each, 300 per sweep. The
// relevant segments have index 1, counted from 0: the middle step, which is the one that changes
// from sweep to sweep.
std::unique_ptr<QrStimulation> QrStimulation::MakeDefault() {
  auto stimulation = std::make_unique<QrStimulation>();
  stimulation->name = "IV";
  stimulation->sampleIntervalMs = 0.1;
  stimulation->sweepIntervalS = 0.2;
  stimulation->numberOfSweeps = 5;
  stimulation->numberOfLeaks = 0;
  stimulation->relevantXSegment = 1;
  stimulation->relevantYSegment = 1;
  stimulation->secondRelevantYSegment = 1;
  QrStimSegment* before = stimulation->AppendSegment();
  before->atHolding = 1;
  before->durationMs = 10.0;
  QrStimSegment* step = stimulation->AppendSegment();
  step->voltageMv = 100.0;
  step->durationMs = 10.0;
  step->deltaVMv = -20.0;
  QrStimSegment* after = stimulation->AppendSegment();
  after->atHolding = 1;
  after->durationMs = 10.0;
  return stimulation;
}

std::unique_ptr<QrStimulation> MakeDefaultStimulationList() { return QrStimulation::MakeDefault(); }

QrStimSegment* QrStimulation::AppendSegment() {
  auto segment = std::make_unique<QrStimSegment>(this);
  // The address is taken before the pointer is moved into the list. The list keeps the ownership,
  // so the caller must not delete the segment.
  QrStimSegment* added = segment.get();
  ListAppend(segments, std::move(segment));
  return added;
}

void QrStimulation::AppendSegment(std::unique_ptr<QrStimSegment> segment) {
  // The segment may have been made for another sequence or for none.
  if (segment) segment->owner = this;
  ListAppend(segments, std::move(segment));
}

// To be called after the sample interval or the wave points change, since the stored duration of a
// WAVE segment depends on both.
void QrStimulation::UpdateWaveDurations() {
  for (QrStimSegment* segment = segments.get(); segment != nullptr; segment = segment->Next())
    segment->UpdateWaveDuration(sampleIntervalMs);
}

bool QrStimulation::AnySegmentChangesPerSweep() const {
  for (const QrStimSegment* segment = segments.get(); segment != nullptr; segment = segment->Next()) {
    if (segment->ChangesPerSweep()) return true;
  }
  return false;
}

// MaxOverSweeps relies on this to skip the later sweeps, so a segment must report each way in
// which its duration can change.
bool QrStimulation::AnyDurationVaries() const {
  for (const QrStimSegment* segment = segments.get(); segment != nullptr; segment = segment->Next()) {
    if (segment->DurationVaries()) return true;
  }
  return false;
}

bool QrStimulation::HasLinkedSequence() const { return !IsNil(linkedSequence); }

// The first sequence with exactly this name wins, with upper and lower case told apart. A name
// that is not in the list gives the same empty result as no link; HasLinkedSequence tells the two
// apart.
QrStimulation::Link QrStimulation::LinkedSequence(QrStimulation* list) const {
  if (!HasLinkedSequence()) return {};
  int index = 0;
  for (QrStimulation* sequence = list; sequence != nullptr; sequence = sequence->Next(), ++index) {
    if (sequence->name == linkedSequence) return {sequence, index};
  }
  return {};
}

// The index counts from 0 and belongs to the first match when names repeat; -1 means there is
// none.
int FindByName(const QrStimulation* list, const std::string& name) {
  int index = 0;
  for (const QrStimulation* sequence = list; sequence != nullptr; sequence = sequence->Next(), ++index) {
    if (sequence->name == name) return index;
  }
  return -1;
}

std::optional<int> QrStimulation::NumberOfPoints(int k, HostPort& host) const {
  if (!SampleIntervalUsable(sampleIntervalMs, host)) return std::nullopt;
  long long total = 0;
  for (const QrStimSegment* segment = segments.get(); segment != nullptr; segment = segment->Next()) {
    const auto points = SegmentPoints(*segment, k, sampleIntervalMs, host);
    if (!points) return std::nullopt;
    // The segments are truncated one by one before they are added: two of 0.75 ms at 0.5 ms give 1
    // + 1 = 2 points, not 3. The sum is tested after each addition, so the 64-bit total cannot
    // overflow.
    total += *points;
    if (total > static_cast<long long>(kMaxPointsPerSweep)) {
      host.Alert(kTooManyPoints);
      return std::nullopt;
    }
  }
  return static_cast<int>(total);
}

// Adds the durations in ms without rounding to samples, so the result may exceed the point count
// times the sample interval.
std::optional<double> QrStimulation::TotalDuration(int k, HostPort& host) const {
  double total = 0.0;
  for (const QrStimSegment* segment = segments.get(); segment != nullptr; segment = segment->Next()) {
    const double duration = segment->Time(k, sampleIntervalMs, host);
    if (duration < 0.0) {
      host.Alert(kNegativeTime);
      return std::nullopt;
    }
    total += duration;
  }
  return total;
}

std::optional<int> QrStimulation::MaxPoints(HostPort& host) const {
  return MaxOverSweeps(*this, [&](int k) { return NumberOfPoints(k, host); });
}

std::optional<double> QrStimulation::MaxTime(HostPort& host) const {
  return MaxOverSweeps(*this, [&](int k) { return TotalDuration(k, host); });
}

QrStimulation::RelevantValues QrStimulation::RelevantSegment(int k, int offset, double vHoldMv, HostPort& host) const {
  RelevantValues values{vHoldMv, 0.0};
  const int count = NumberOfSegments();
  if (count == 0) return values;
  // An index past the end means the last segment: with 3 segments, relevantXSegment 1 and offset 5
  // give min(6, 2) = 2. A negative one leaves the holding potential and a duration of 0. The sum
  // is made in 64 bits so that a large offset cannot overflow.
  const long long index = std::min<long long>(static_cast<long long>(relevantXSegment) + offset, count - 1);
  if (index < 0) return values;
  const QrStimSegment* segment = SegmentAt(static_cast<int>(index));
  values.durationMs = segment->Time(k, sampleIntervalMs, host);
  values.voltageMv = segment->GetVoltage(k, vHoldMv, absoluteVoltages != 0, host);
  return values;
}

std::optional<QrStimulation::PointRange> QrStimulation::SegmentRange(int index, int k, int offset,
                                                                     HostPort& host) const {
  const int count = NumberOfSegments();
  if (count == 0) return std::nullopt;
  const long long limited = std::min<long long>(static_cast<long long>(index) + offset, count - 1);
  if (limited < 0) return std::nullopt;
  double before = 0.0;
  const QrStimSegment* segment = segments.get();
  for (long long i = 0; i < limited; ++i, segment = segment->Next()) before += segment->Time(k, sampleIntervalMs, host);
  const double end = before + segment->Time(k, sampleIntervalMs, host);
  // The times are added up first and truncated once at each end. In the default sequence segment 1
  // runs from 10 / 0.1 = 100 to 20 / 0.1 = 200, so last is the position where the next segment
  // begins.
  PointRange range{TruncateSaturated<int>(before / sampleIntervalMs), TruncateSaturated<int>(end / sampleIntervalMs)};
  // A negative duration would otherwise turn the range round.
  range.last = std::max(range.last, range.first);
  return range;
}

QrStimulation::VoltageBounds QrStimulation::VoltageRange(double vHoldMv, HostPort& host) const {
  // Starting from 0 keeps 0 mV inside the range: levels between -80 and -20 mV give -80 ... 0.
  VoltageBounds bounds{0.0, 0.0};
  for (const QrStimSegment* segment = segments.get(); segment != nullptr; segment = segment->Next()) {
    const auto segmentBounds = segment->MinMaxVolt(numberOfSweeps, vHoldMv, absoluteVoltages != 0, host);
    bounds.minimumMv = std::min(bounds.minimumMv, segmentBounds.minimumMv);
    bounds.maximumMv = std::max(bounds.maximumMv, segmentBounds.maximumMv);
  }
  return bounds;
}

bool QrStimulation::MakeTemplate(int k, bool leak, bool alternate, double vHoldMv, double countsPerMv,
                                 std::span<std::byte> buffer, int sampleBytes, HostPort& host) const {
  constexpr char kNoBuffer[] = "No Buffer in QrStimulation::MakeTemplate";
  if (buffer.data() == nullptr) {
    host.Alert(kNoBuffer);
    return false;
  }
  if (!segments) {
    host.Alert("serious error in Stim::MakeTemplate: StimSegments not valid");
    return false;
  }
  if (k < 1) {
    host.Alert("ITERATION < 1 IN QrStimSegment::Time: ERROR");
    return false;
  }
  if (!SampleIntervalUsable(sampleIntervalMs, host)) return false;

  // The points are counted first so that a buffer too small for them is refused before anything is written.
  long long total = 0;
  for (const QrStimSegment* segment = segments.get(); segment != nullptr; segment = segment->Next()) {
    const auto points = SegmentPoints(*segment, k, sampleIntervalMs, host);
    if (!points) return false;
    total += *points;
  }
  // With any other sample size the checks still run, but nothing is written and the result is
  // true.
  const bool writes = sampleBytes == 2 || sampleBytes == 4;
  // The division gives the whole samples that fit; spare bytes at the end do not count.
  if (writes && total > static_cast<long long>(buffer.size() / static_cast<std::size_t>(sampleBytes))) {
    host.Alert(kNoBuffer);
    return false;
  }

  // Alternating leak pulses have the opposite sign.
  const double leakScale = (leak && alternate) ? -leakSize : leakSize;
  const bool absolute = absoluteVoltages != 0;
  if (!LevelsPlayable(*this, k, leak, leakScale, vHoldMv, host)) return false;
  std::byte* position = buffer.data();
  auto put = [&](double valueMv) {
    if (sampleBytes == 2) {
      StoreSample<std::int16_t>(position, valueMv * countsPerMv);
    } else if (sampleBytes == 4) {
      StoreSample<std::int32_t>(position, valueMv * countsPerMv);
    }
    if (writes) position += sampleBytes;
  };

  // Carries the level at which the segment before ended, because a ramp starts from there. A ramp
  // that comes first starts from vHoldMv.
  double running = vHoldMv;
  for (const QrStimSegment* segment = segments.get(); segment != nullptr; segment = segment->Next()) {
    const long long points = *SegmentPoints(*segment, k, sampleIntervalMs, host);
    double level = segment->GetVoltage(k, vHoldMv, absolute, host);
    // The distance from the holding potential is scaled and moved to the leak holding potential:
    // level 20, holding -80, scale 0.25 and leak holding -100 give 100 * 0.25 - 100 = -75 mV, and
    // -125 mV with the sign reversed.
    if (leak) level = (level - vHoldMv) * leakScale + leakHoldingMv;
    if (segment->IsRamp()) {
      // The first point is already one step up and the last one reaches the level: from 0 to 100
      // mV in 4 points gives 25, 50, 75, 100. With no points the quotient is not finite, but the
      // loop does not use it.
      const double rise = (level - running) / static_cast<double>(points);
      for (long long j = 0; j < points; ++j) put(running + static_cast<double>(j + 1) * rise);
      running = level;
    } else if (segment->IsSine()) {
      // The factor 0.001 turns the interval from ms into s, so omega is the phase per sample: 50
      // Hz at 0.1 ms is 0.005 of a cycle, or 200 samples per period. The phase starts at 0 in each
      // sine segment.
      const double omega = 2.0 * std::numbers::pi * segment->tFactor * sampleIntervalMs * 0.001;
      double term = 0.0;
      for (long long j = 0; j < points; ++j) {
        term = std::sin(static_cast<double>(j) * omega) * segment->vFactor;
        put(level + term);
      }
      // The last sine value is kept, so a ramp that follows continues from the point actually
      // written; with no points this is the centre level.
      running = level + term;
    } else if (segment->IsWave()) {
      // The points are command values in themselves and are not added to the level, which serves
      // just as the end value of an empty wave.
      for (double point : segment->wavePoints) put(point);
      running = segment->wavePoints.empty() ? level : segment->wavePoints.back();
    } else {
      // Segment classes other than the four known ones end up here too and are played as a
      // constant level.
      for (long long j = 0; j < points; ++j) put(level);
      running = level;
    }
  }
  return true;
}

double QrStimulation::SubtractBaseline(std::span<std::int16_t> samples, int sweepIndex, HostPort& host) const {
  if (!segments) return 0.0;
  const double firstDurationMs = segments->Time(sweepIndex + 1, sampleIntervalMs, host);
  // The mean covers the first three quarters of the first segment: 10 ms at 0.1 ms gives a limit
  // of 75, samples 0 to 74.
  const double baseline = MeanBefore(samples, 0.75 * firstDurationMs / sampleIntervalMs);
  // The samples are whole counts, so they are shifted by the truncated mean, while the caller gets
  // the exact one: a mean of 12.7 shifts by 12 and returns 12.7.
  const int shift = TruncateSaturated<int>(baseline);
  for (std::int16_t& sample : samples) sample = static_cast<std::int16_t>(sample - shift);
  return baseline;
}

// Takes the response in the last segment as a template of the capacity transient, scales it by the
// ratio of the voltage steps and adds it to the segments between the first and the last. The
// samples are not shifted by the baseline, which is just taken off the template.
void QrStimulation::SubtractCapacityTransients(std::span<std::int16_t> samples, int sweepIndex, HostPort& host) const {
  const int count = NumberOfSegments();
  // Without a segment between the first and the last there is nothing to correct. This test also
  // ensures that the list is not empty and that the last segment has a predecessor.
  if (count <= 2) return;
  const int k = sweepIndex + 1;
  const double si = sampleIntervalMs;
  const double baseline = MeanBefore(samples, 0.75 * (segments->Time(k, si, host) / si));
  const long long n = static_cast<long long>(samples.size());

  const QrStimSegment* last = ::ListLast(segments.get());
  const QrStimSegment* beforeLast = last->Previous();
  double lastStart = 0.0;
  for (const QrStimSegment* segment = segments.get(); segment != last; segment = segment->Next()) {
    lastStart += segment->Time(k, si, host) / si;
  }
  const double lastEnd = lastStart + last->Time(k, si, host) / si;
  long long lastFrom = TruncateSaturated<long long>(lastStart);
  long long lastTo = TruncateSaturated<long long>(lastEnd);
  // A negative duration of the last segment would give its ends in reverse order.
  if (lastTo < lastFrom) std::swap(lastFrom, lastTo);
  if (lastTo == lastFrom) return;
  // Length of the tail that is repeated when a segment is longer than the template: 20 points, or
  // the whole last segment if it is shorter.
  const long long templateLength = std::min<long long>(20, lastTo - lastFrom);

  const double lastStep = last->voltageMv - beforeLast->voltageMv;
  const double lastDeltaStep = last->deltaVMv - beforeLast->deltaVMv;
  // sweepIndex counts from 0, so the first sweep has the plain step without any change.
  const double lastSweepStep = lastStep + sweepIndex * lastDeltaStep;

  double segmentStart = segments->Time(k, si, host) / si;
  const QrStimSegment* previous = segments.get();
  for (const QrStimSegment* segment = previous->Next(); segment != last;
       previous = segment, segment = segment->Next()) {
    const double segmentEnd = segmentStart + segment->Time(k, si, host) / si;
    const long long from = TruncateSaturated<long long>(segmentStart);
    const long long to = TruncateSaturated<long long>(segmentEnd);
    // Moved on before the tests below, whose continue would otherwise leave the start of the next
    // segment behind.
    segmentStart = segmentEnd;

    const double step = segment->voltageMv - previous->voltageMv;
    const double deltaStep = segment->deltaVMv - previous->deltaVMv;
    // Changes per sweep of up to 0.00001 mV count as none, and the plain steps are used.
    const bool sweepDependent = std::fabs(deltaStep) > 1e-5 || std::fabs(lastDeltaStep) > 1e-5;
    double factor;
    if (!sweepDependent) {
      if (std::fabs(lastStep) <= 1e-6) continue;
      factor = -step / lastStep;
    } else {
      // A last step of almost 0 leaves no transient to scale and would be a divisor near 0, so the
      // segment stays as it is.
      if (std::fabs(lastSweepStep) <= 1e-6) continue;
      // In the default sequence at sweepIndex 1 the step is 100 - 20 = 80 and the last step -100 +
      // 20 = -80, so the factor is 1: the two transients have opposite signs, and adding the last
      // one cancels the other.
      factor = -(step + sweepIndex * deltaStep) / lastSweepStep;
    }

    long long q = lastFrom;
    for (long long p = from; p <= to && p < n; ++p) {
      // The positions come from the protocol's timing, and the recording may be shorter, so both
      // indices are tested against it.
      if (p >= 0 && q >= 0 && q < n) {
        const int correction = TruncateSaturated<int>(factor * (samples[q] - baseline));
        samples[p] = static_cast<std::int16_t>(static_cast<long long>(samples[p]) + correction);
      }
      // After one pass through the last segment its tail repeats: with lastFrom 200 and lastTo
      // 300, q goes from 299 back to 280 and then cycles through 280 to 299.
      if (++q > lastTo - 1) q -= templateLength;
    }
  }
}
