#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/HostPort.h"
#include "data/DataFileReadPlace.h"
#include "data/QrSeries.h"
#include "data/SampleBuffer.h"

class BinaryReader;
class BinaryWriter;

// Everything one data file holds: its series in recording order and a few stored extras.
class DataFile {
 public:
  static constexpr int kFormatVersion = 3;  // written; versions 0 to 3 are read
  static constexpr char kMagic[8] = "Quarbel";
  static constexpr int kMagicBytes = 7;
  static constexpr int kHeaderBytes = 19;  // magic, version, sample width, number of series

  enum class SaveResult { kSaved, kCouldNotCreate, kWriteFailed };
  enum class LoadResult { kRead, kCouldNotOpen, kReadFailed };

  // The creation time is the present UTC time.
  explicit DataFile(std::int32_t sampleWidth = kSampleBytes);
  DataFile(std::int32_t sampleWidth, const SystemTime& creationTime);
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  ~DataFile();

  QrSeries* AddSeries(std::unique_ptr<QrSeries> series);
  void Clear();
  // Unlinks the series at index and hands it over (empty when out of range); recounts.
  std::unique_ptr<QrSeries> TakeSeriesAt(int index);
  void RemoveSeriesAt(int index) { TakeSeriesAt(index); }
  QrSeries* SeriesAt(int index) const { return ListItemAt(series, index); }
  int SeriesCount() const { return ListCount(series.get()); }

  // Sum of the series' DataBytes.
  std::int64_t DataBytes() const;

  // Writes the whole file in the current format version at the writer's position. Series without sweeps
  // are left out: a series record must hold at least one sweep to be read back.
  bool WriteOnFile(BinaryWriter& writer, HostPort& host) const;
  // Reads a whole file from the reader's position; version receives the file's format version, and the
  // current one on success. A file shorter than 10 bytes, with another magic or an unknown version fails
  // without an alert of its own. Alert: "no of series < 0", "could not allocate a series", and those of the
  // series. Series read before a failure stay in the list. place, when given, tells where a failed read
  // stopped.
  bool ReadFromFile(BinaryReader& reader, int& version, HostPort& host, DataFileReadPlace* place = nullptr);

  // Saves the whole file through a temporary file in the target's folder that replaces the target only when
  // complete; the target is untouched otherwise. errorText receives the file layer's reason for a failure
  // (empty when a record could not be written, which has shown its alert).
  SaveResult SaveToPath(const std::string& path, HostPort& host, std::string& errorText) const;
  // Opens path for reading and reads it whole (ReadFromFile). On a failure diagnosis, when given, receives
  // one line in plain words: the file's name, the record and byte at which reading stopped, and why.
  LoadResult LoadFromPath(const std::string& path, int& version, HostPort& host, std::string* diagnosis = nullptr,
                          DataFileReadPlace* place = nullptr);

  // After a failed read that stopped at place: the series read completely before the damage stay, the one
  // the read stopped in goes. The number of series kept.
  int KeepCompleteSeries(const DataFileReadPlace& place);
  // "3 of 6 series came back from cells.dat (read completely before the damage)".
  static std::string SalvageLine(int kept, const DataFileReadPlace& place, const std::string& fileName);

  std::int32_t readOnly = 0;  // not stored
  std::unique_ptr<QrSeries> series;
  std::int32_t numberOfSeries = 0;  // kept equal to the length of series
  std::int32_t sampleWidth = kSampleBytes;
  SystemTime creationTime;
  std::string firstText;
  std::string secondText;
  std::int32_t spareInt = 0;
  std::array<std::int32_t, 100> spareInts{};

  // Data-tree marks; not stored.
  std::int32_t shownInTree = 0;
  std::int32_t treeItem = 0;
};
