#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/HostPort.h"
#include "base/ListObject.h"
#include "data/GapFreeParams.h"
#include "data/RecordingMode.h"
#include "data/Sweep.h"

class BinaryReader;
class BinaryWriter;
class QrStimulation;
struct DataFileReadPlace;

// One recorded series: its sweeps, the protocol it was recorded with, the readings taken at its start
// and, for a gap-free recording, the event list. Raw sample x ScaleFactor[channel] = physical value.
class QrSeries : public ListObject<QrSeries> {
 public:
  static constexpr int kMaxChannels = Sweep::kMaxChannels;
  static constexpr int kNameBytes = 14;
  static constexpr int kUnitBytes = 2;
  static constexpr int kHeaderTailBytes = 350;  // time stamp to reserved integers, without the comment's text

  // The time stamp is the present UTC time.
  QrSeries();
  explicit QrSeries(const SystemTime& timeStamp);
  QrSeries(const QrSeries&) = delete;
  QrSeries& operator=(const QrSeries&) = delete;
  ~QrSeries() override;

  // Every header field of other; sweeps, stimulation, gap-free flag and events stay as they are.
  void CopyHeader(const QrSeries& other);

  Sweep* AddSweep(std::unique_ptr<Sweep> sweep);
  void ClearSweeps();
  // Unlinks and destroys the sweep at index (nothing when out of range); recounts.
  void RemoveSweepAt(int index);
  Sweep* SweepAt(int index) const { return ListItemAt(sweeps, index); }
  int SweepCount() const { return ListCount(sweeps.get()); }

  // Sum of SweepBytes over the sweeps.
  std::int64_t DataBytes() const;

  void SetUserParam1Name(const std::string& text);
  void SetUserParam2Name(const std::string& text);
  void SetUserParam1Unit(const std::string& text);
  void SetUserParam2Unit(const std::string& text);

  // The record at the writer's position. Alerts: "stim not present" (the record stays valid), and those of
  // the sweeps. Legacy events held by sweeps are written into the series' event list from version 2 on,
  // where the sweep record has no place for them.
  // With sweepLimit ≥ 0 the record holds only the first sweepLimit sweeps.
  bool WriteOnFile(BinaryWriter& writer, int version, HostPort& host, int sweepLimit = -1) const;
  // Reads the record into this series, replacing its sweeps, events and stimulation. Alerts:
  // "NumberOfChannels <1 in QrSeries::ReadFromFile", "NumberOfChannels >16 in QrSeries::ReadFromFile",
  // "Number of sweeps <1 in QrSeries::ReadFromFile", "could not allocate sweep", "stim not present", and those
  // of the sweeps and the stimulation record. Sweeps read before a failure stay in the series.
  // place, when given, follows the reader through the sweeps, the stimulation and the closing fields.
  bool ReadFromFile(BinaryReader& reader, int version, HostPort& host, DataFileReadPlace* place = nullptr);

  std::int32_t gapFree = 0;
  std::unique_ptr<GapFreeParams> gapFreeEvents;  // meaningful when gapFree is 1
  std::int32_t numberOfSweeps = 0;               // kept equal to the length of sweeps
  std::unique_ptr<Sweep> sweeps;
  std::unique_ptr<QrStimulation> stimulation;  // the protocol's copy, or none
  std::int32_t NumberOfChannels = 1;
  SystemTime timeStamp;
  double bandwidthHz = 0.0;
  double voltageReading = 0.0;  // front panel: input volts / voltage input scale
  double holdingPotentialMv = 0.0;
  double reservedDouble1 = 0.0;
  double resistanceReadingOhm = 0.0;
  double reservedDouble2 = 0.0;
  double temperatureC = 0.0;
  double reservedDouble3 = 0.0;
  double userParam1 = 0.0;
  double userParam2 = 0.0;
  std::array<char, kNameBytes> userParam1Name{};
  std::array<char, kNameBytes> userParam2Name{};
  std::array<char, kUnitBytes> userParam1Unit{};
  std::array<char, kUnitBytes> userParam2Unit{};
  std::int32_t RecordingMode = kInsideOut;
  std::string comment;
  std::array<double, kMaxChannels> ScaleFactor;  // all 1.0
  std::int32_t averagingCount = 1;
  float motorPositionUm = 0.0f;
  std::int32_t reservedInt = 0;
  std::array<std::int32_t, 18> reservedInts{};

  // Data-tree marks; neither copied by CopyHeader nor stored.
  std::int32_t shownInTree = 0;
  std::int32_t treeItem = 0;
};
