#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/HostPort.h"
#include "base/ListObject.h"
#include "data/GapFreeParams.h"
#include "data/SampleBuffer.h"

class BinaryReader;
class BinaryWriter;
struct DataFileReadPlace;

// One recorded sweep: per channel the raw samples and, with the leak flag, the leak-pulse response.
class Sweep : public ListObject<Sweep> {
 public:
  static constexpr int kMaxChannels = 16;
  static constexpr int kFixedRecordBytes = 190;  // time stamp to reserved integers, without the label's text

  // The time stamp is the present UTC time.
  explicit Sweep(std::int32_t sampleWidth = kSampleBytes);
  Sweep(std::int32_t sampleWidth, const SystemTime& timeStamp);
  Sweep(const Sweep&) = delete;
  Sweep& operator=(const Sweep&) = delete;
  ~Sweep() override;

  // Sample width x channels x points; leak blocks are not counted.
  std::int64_t SweepBytes() const;

  // Allocates every channel's data (and, with the leak flag, leak) buffer for numberOfPoints samples.
  void AllocateBuffers();

  // The record at the writer's position with the blocks of numberOfChannels channels. Alerts:
  // " data pointer not valid", "P4 pointer not valid" for a channel without its numberOfPoints samples.
  bool WriteOnFile(BinaryWriter& writer, int version, HostPort& host) const;
  // The same with the channel count of the enclosing series, which the reader will expect.
  bool WriteOnFile(BinaryWriter& writer, int version, HostPort& host, int channelCount) const;
  // Reads the record into this sweep for numberOfChannels channels (set it first). Alerts: "Data points < 1",
  // "could not allocate data while reading file", "could not read data", "could not allocate P4pointer while
  // reading file". Nothing is allocated beyond what the rest of the file holds.
  // place, when given, receives what was refused.
  bool ReadFromFile(BinaryReader& reader, int version, HostPort& host, DataFileReadPlace* place = nullptr);

  std::int32_t gapFree = 0;                      // legacy: files of format version 0 or 1
  std::unique_ptr<GapFreeParams> gapFreeEvents;  // legacy: filled only from such files
  SystemTime timeStamp;
  std::int32_t sweepNumber = 0;  // 1-based within the protocol
  std::int32_t sweepNumberCopy = 0;
  std::int32_t repetitions = 1;
  std::int32_t leakFlag = 0;
  std::string label;
  std::int32_t numberOfPoints = 0;    // per channel
  std::int32_t numberOfChannels = 1;  // not stored; the series' NumberOfChannels when read
  std::int32_t sampleWidth = kSampleBytes;
  std::array<SampleBuffer, kMaxChannels> data;
  std::array<SampleBuffer, kMaxChannels> leakData;
  double cmF = 0.0;
  double conductanceS = 0.0;
  double rsOhm = 0.0;
  std::array<double, 4> reservedDoubles{};
  std::int32_t analysedPoints = 0;
  std::int32_t reservedInt = 0;
  double temperatureC = 0.0;
  std::array<std::int32_t, 18> reservedInts{};

  // Data-tree marks; neither copied by CopyHeader nor stored.
  std::int32_t shownInTree = 0;
  std::int32_t treeItem = 0;
};
