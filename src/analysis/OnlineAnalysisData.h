#pragma once

#include <mutex>
#include <vector>

#include "base/HostPort.h"

// The numbers of the online analysis, one entry per analysed sweep of the current series. A new series writes
// from index 0 on again; nothing is ever cleared. Written on the recording thread (or the user-interface thread
// for a stored series) and read by the plot on the user-interface thread, hence the lock.
class OnlineAnalysisData {
 public:
  static constexpr int kInitialCapacity = 40001;

  // The x choices ("X" list) and the y choices ("Y" list), in settings order.
  enum class XValue { Voltage = 0, Duration = 1, Index = 2, Time = 3, Temperature = 4 };
  enum class YValue { Mean = 0, Min = 1, Max = 2, Ratio = 3, Integral = 4, Temperature = 5, Capacitance = 6 };
  static constexpr int kXValues = 5;
  static constexpr int kYValues = 7;

  // One analysed sweep. Min, Max, Mean and Integral in raw units (Integral in raw units x seconds), the others in
  // their final units.
  struct Entry {
    double voltageMv = 0.0;
    double durationMs = 0.0;
    double index = 0.0;
    double timeS = 0.0;
    double temperature = 0.0;
    double min = 0.0;
    double max = 0.0;
    double mean = 0.0;
    double ratio = 0.0;
    double integral = 0.0;
    double capacitancePf = 0.0;
    double seriesResistanceMOhm = 0.0;
    double membraneResistanceMOhm = 0.0;
  };

  // The chosen x and y values of every analysed sweep, y multiplied by the stored scale where it is held raw.
  struct PlotArrays {
    XValue x = XValue::Voltage;
    YValue y = YValue::Mean;
    std::vector<double> xValues;
    std::vector<double> yValues;
    // Mean, Min and Max are given raw (the plot maps them as the traces are mapped); scale turns them physical.
    bool yRaw = false;
    double scale = 1.0;
  };

  explicit OnlineAnalysisData(const SystemTime& now = {});

  // A settings value outside the lists counts as the first entry.
  static XValue XValueOf(int setting);
  static YValue YValueOf(int setting);

  int Count() const;
  int Capacity() const;
  double Scale() const;
  SystemTime StartTime() const;
  Entry At(int index) const;

  // Seconds of a sweep's time stamp since the series' first sweep; the stamp of sweep 0 starts the series.
  double SecondsSinceStart(int sweepIndex, const SystemTime& sweepStart);
  // Stores the entry of sweep index (0 or more); the count becomes index + 1 and the scale that of the sweep.
  void Store(int sweepIndex, const Entry& entry, double scale);

  PlotArrays SelectPlotArrays(XValue x, YValue y) const;

 private:
  void EnsureCapacity(int sweepIndex);

  mutable std::mutex lock_;
  std::vector<Entry> entries_;  // every index stored so far; room reserved up to the capacity
  int capacity_ = kInitialCapacity;
  int count_ = 0;
  SystemTime startTime_;
  double scale_ = 1.0;
};
