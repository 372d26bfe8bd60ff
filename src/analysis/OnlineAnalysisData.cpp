/*
 * Keeps one analysed entry per sweep and turns them into x and y arrays for the plot. Writers take
 * an elapsed time from SecondsSinceStart and hand a finished entry to Store, which grows the
 * vector through EnsureCapacity. SelectPlotArrays copies out two columns of the first count_
 * entries, read through XOf and YOf. The public members that touch instance data take the same
 * non-recursive mutex, so none of them may call another while holding it.
 */
#include "analysis/OnlineAnalysisData.h"

#include <algorithm>
#include <new>

#include "base/TimeStamp.h"

namespace {

double XOf(const OnlineAnalysisData::Entry& entry, OnlineAnalysisData::XValue x) {
  using X = OnlineAnalysisData::XValue;
  switch (x) {
    case X::Voltage:
      return entry.voltageMv;
    case X::Duration:
      return entry.durationMs;
    case X::Index:
      return entry.index;
    case X::Time:
      return entry.timeS;
    case X::Temperature:
      return entry.temperature;
  }
  return entry.voltageMv;
}

double YOf(const OnlineAnalysisData::Entry& entry, OnlineAnalysisData::YValue y) {
  using Y = OnlineAnalysisData::YValue;
  switch (y) {
    case Y::Mean:
      return entry.mean;
    case Y::Min:
      return entry.min;
    case Y::Max:
      return entry.max;
    case Y::Ratio:
      return entry.ratio;
    case Y::Integral:
      return entry.integral;
    case Y::Temperature:
      return entry.temperature;
    case Y::Capacitance:
      return entry.capacitancePf;
  }
  return entry.mean;
}

}  // namespace

OnlineAnalysisData::OnlineAnalysisData(const SystemTime& now) : startTime_(now) {
  // Reserved, not filled: the memory is taken from the system page by page as sweeps are stored, so a new
  // program or series does not first write megabytes of zeros.
  entries_.reserve(static_cast<std::size_t>(capacity_));
}

// The enumerators run from 0 without gaps, so the range check alone makes the cast valid; kXValues
// has to grow with the enum.
OnlineAnalysisData::XValue OnlineAnalysisData::XValueOf(int setting) {
  return setting >= 0 && setting < kXValues ? static_cast<XValue>(setting) : XValue::Voltage;
}

OnlineAnalysisData::YValue OnlineAnalysisData::YValueOf(int setting) {
  return setting >= 0 && setting < kYValues ? static_cast<YValue>(setting) : YValue::Mean;
}

int OnlineAnalysisData::Count() const {
  std::lock_guard guard(lock_);
  return count_;
}

int OnlineAnalysisData::Capacity() const {
  std::lock_guard guard(lock_);
  return capacity_;
}

double OnlineAnalysisData::Scale() const {
  std::lock_guard guard(lock_);
  return scale_;
}

SystemTime OnlineAnalysisData::StartTime() const {
  std::lock_guard guard(lock_);
  return startTime_;
}

OnlineAnalysisData::Entry OnlineAnalysisData::At(int index) const {
  std::lock_guard guard(lock_);
  if (index < 0 || index >= count_) return {};
  return entries_[static_cast<std::size_t>(index)];
}

double OnlineAnalysisData::SecondsSinceStart(int sweepIndex, const SystemTime& sweepStart) {
  std::lock_guard guard(lock_);
  // Replaced before the difference is taken, so sweep 0 is measured against its own stamp and
  // later sweeps against that one.
  if (sweepIndex == 0) startTime_ = sweepStart;
  return ElapsedSeconds(startTime_, sweepStart);
}

// Must be called with lock_ held. With the initial 40001, sweep index 40000 needs 40001 entries
// and raises the capacity to 80003.
void OnlineAnalysisData::EnsureCapacity(int sweepIndex) {
  const long long needed = static_cast<long long>(sweepIndex) + 1;
  if (needed >= capacity_) {
    // Grown with room for as many sweeps again.
    entries_.reserve(static_cast<std::size_t>(2 * needed + 1));
    // Set only after reserve has succeeded, so a failed allocation leaves the old capacity in
    // force.
    capacity_ = static_cast<int>(2 * needed + 1);
  }
  if (needed > static_cast<long long>(entries_.size())) entries_.resize(static_cast<std::size_t>(needed));
}

void OnlineAnalysisData::Store(int sweepIndex, const Entry& entry, double scale) {
  if (sweepIndex < 0) return;
  std::lock_guard guard(lock_);
  try {
    EnsureCapacity(sweepIndex);
  } catch (const std::bad_alloc&) {
    return;  // the sweep goes unanalysed rather than the recording failing
  }
  entries_[static_cast<std::size_t>(sweepIndex)] = entry;
  // Storing sweep 0 brings the count back to 1; entries of an earlier series stay in the vector
  // but are out of reach of At and SelectPlotArrays.
  count_ = sweepIndex + 1;
  scale_ = scale;
}

OnlineAnalysisData::PlotArrays OnlineAnalysisData::SelectPlotArrays(XValue x, YValue y) const {
  // Held for the whole copy, so both arrays have the same length and match the scale returned with
  // them.
  std::lock_guard guard(lock_);
  PlotArrays arrays;
  arrays.x = x;
  arrays.y = y;
  arrays.scale = scale_;
  arrays.yRaw = y == YValue::Mean || y == YValue::Min || y == YValue::Max;
  // Only the integral is multiplied here: a raw 200 with scale 0.5 is returned as 100. Mean, Min
  // and Max leave raw, flagged by yRaw.
  const bool scaled = y == YValue::Integral;
  arrays.xValues.reserve(static_cast<std::size_t>(count_));
  arrays.yValues.reserve(static_cast<std::size_t>(count_));
  for (int i = 0; i < count_; ++i) {
    const Entry& entry = entries_[static_cast<std::size_t>(i)];
    arrays.xValues.push_back(XOf(entry, x));
    const double value = YOf(entry, y);
    arrays.yValues.push_back(scaled ? value * scale_ : value);
  }
  return arrays;
}
