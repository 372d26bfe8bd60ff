#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/ListObject.h"
#include "stim/QrStimSegment.h"

class HostPort;

// A named pulse protocol: its segments, sample interval, sweeps, repeats, chaining and P/n leak
// parameters. The stimulation list is a chain of these (std::unique_ptr<QrStimulation> head).
// Voltages in mV, durations and the sample interval in ms, waits and intervals in s.
class QrStimulation : public ListObject<QrStimulation> {
 public:
  struct ChannelEntry {
    std::int32_t number = 0;
    std::uint8_t first = 'A';
    std::uint8_t second = 0;
  };
  struct RelevantValues {
    double voltageMv;
    double durationMs;
  };
  struct PointRange {
    int first;
    int last;
  };
  struct VoltageBounds {
    double minimumMv;
    double maximumMv;
  };
  struct Link {
    QrStimulation* sequence = nullptr;  // none for "NIL" or a name not in the list
    int index = -1;
  };

  QrStimulation();
  // Deep: all fields and a copy of every segment (owned by the copy); the copy is unlinked.
  QrStimulation(const QrStimulation& other);
  QrStimulation& operator=(const QrStimulation& other);
  ~QrStimulation() override = default;

  std::unique_ptr<QrStimulation> Copy() const { return std::make_unique<QrStimulation>(*this); }

  // The protocol "IV" used when no stimulus file is known.
  static std::unique_ptr<QrStimulation> MakeDefault();

  // --- segments
  int NumberOfSegments() const { return ListCount(segments.get()); }
  QrStimSegment* SegmentAt(int index) const { return ListItemAt(segments, index); }
  // Appends a new reset segment made for this sequence and returns it.
  QrStimSegment* AppendSegment();
  void AppendSegment(std::unique_ptr<QrStimSegment> segment);
  bool AnySegmentChangesPerSweep() const;
  bool AnyDurationVaries() const;
  // Every WAVE segment's stored duration becomes its point count times the sample interval.
  void UpdateWaveDurations();
  bool HasLinkedSequence() const;  // false for "NIL" in any letter case
  // The sequence of list that follows this one in a chained run.
  Link LinkedSequence(QrStimulation* list) const;

  // --- per-sweep computations (k counts sweeps from 1); failures show their alert and give nothing
  std::optional<int> NumberOfPoints(int k, HostPort& host) const;
  std::optional<double> TotalDuration(int k, HostPort& host) const;
  std::optional<int> MaxPoints(HostPort& host) const;
  std::optional<double> MaxTime(HostPort& host) const;
  // Voltage and duration of segment relevantXSegment + offset (limited to the last segment).
  RelevantValues RelevantSegment(int k, int offset, double vHoldMv, HostPort& host) const;
  // First and last point of segment index + offset (limited to the last segment); nothing when there is none.
  std::optional<PointRange> SegmentRange(int index, int k, int offset, HostPort& host) const;
  VoltageBounds VoltageRange(double vHoldMv, HostPort& host) const;

  // Writes the stimulus of sweep k (or its leak or alternate-leak version) as DAC values, c counts per mV,
  // into buffer with sampleBytes per sample (2: int16, 4: int32; other widths write nothing).
  bool MakeTemplate(int k, bool leak, bool alternate, double vHoldMv, double countsPerMv, std::span<std::byte> buffer,
                    int sampleBytes, HostPort& host) const;

  // Corrections of a recorded sweep (sweepIndex counts from 0). Sample arithmetic is 16-bit.
  double SubtractBaseline(std::span<std::int16_t> samples, int sweepIndex, HostPort& host) const;
  void SubtractCapacityTransients(std::span<std::int16_t> samples, int sweepIndex, HostPort& host) const;

  // --- stored fields in stimulation-record order
  std::unique_ptr<QrStimSegment> segments;
  std::string name = "EMPTY";
  double sampleIntervalMs = 0.1;
  double reservedTime = 3.0;
  double sweepIntervalS = 0.0;  // start to start
  std::int32_t numberOfSweeps = 1;
  std::int32_t numberOfRepeats = 1;
  double repeatWaitS = 0.0;
  std::string linkedSequence = "NIL";
  double linkWaitS = 0.0;
  std::int32_t numberOfLeaks = 0;
  double leakSize = 0.25;
  double leakHoldingMv = 0.0;
  std::int32_t leakAlternate = 0;
  std::int32_t reservedInt16 = 0;
  double leakDelayS = 0.0;
  std::int32_t reservedInt18 = 0;
  std::int32_t relevantXSegment = 0;
  std::int32_t relevantYSegment = 0;
  std::int32_t writeEnable = 1;
  std::int32_t reservedInt22 = 0;
  std::int32_t secondRelevantYSegment = 0;
  std::array<std::int32_t, 3> reservedInts24{0, 1, 0};
  std::int32_t absoluteVoltages = 1;  // else segment voltages are relative to the holding potential
  std::array<std::int32_t, 3> reservedInts28{};
  std::array<ChannelEntry, 16> channelEntries;
  double reservedDouble32 = 0.0;
  std::int32_t reservedInt33 = 0;
  std::int32_t useAlternativeOutput = 0;
  std::int32_t waitBeforeFirstSweep = 0;
};

// The stimulation list holding only the default sequence.
std::unique_ptr<QrStimulation> MakeDefaultStimulationList();

// Index of the first sequence named exactly name, or -1.
int FindByName(const QrStimulation* list, const std::string& name);
