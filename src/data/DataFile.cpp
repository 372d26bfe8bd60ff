/*
 * Builds a data file in memory, writes it and reads it back: a short header, the series records,
 * then the closing fields. SaveToPath puts WriteOnFile on top of a file that is either committed
 * or abandoned, and LoadFromPath puts ReadFromFile on top of a buffered stream and words any
 * failure. While reading, ReadFromFile keeps its progress in a DataFileReadPlace, which
 * KeepCompleteSeries needs afterwards to tell whole series from a broken one.
 */
#include "data/DataFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "base/AtomicFileWriter.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/TimeStamp.h"
#include "data/ChainBuilder.h"

namespace {
constexpr std::size_t kStreamBufferBytes = 1 << 20;
// Less than the 19 header bytes, so a file of 10 to 18 bytes passes this check and is stopped by a
// later one in the header.
constexpr std::uint64_t kShortestFile = 10;
}  // namespace

DataFile::DataFile(std::int32_t width) : DataFile(width, CurrentUtcTime()) {}

DataFile::DataFile(std::int32_t width, const SystemTime& created) : sampleWidth(width), creationTime(created) {}

DataFile::~DataFile() = default;

QrSeries* DataFile::AddSeries(std::unique_ptr<QrSeries> added) {
  QrSeries* result = added.get();
  ListAppend(series, std::move(added));
  numberOfSeries = SeriesCount();
  return result;
}

void DataFile::Clear() {
  ListDeleteFrom(series, series.get());
  numberOfSeries = 0;
}

std::unique_ptr<QrSeries> DataFile::TakeSeriesAt(int index) {
  auto taken = ListTakeAt(series, index);
  numberOfSeries = SeriesCount();
  return taken;
}

std::int64_t DataFile::DataBytes() const {
  std::int64_t bytes = 0;
  for (const QrSeries* item = series.get(); item != nullptr; item = item->Next()) bytes += item->DataBytes();
  return bytes;
}

bool DataFile::WriteOnFile(BinaryWriter& writer, HostPort& host) const {
  std::int32_t written = 0;
  // The reader expects exactly as many records as the header announces, so this count must use the
  // same test as the writing loop below. Of five series with one lacking sweeps, 4 is written.
  for (const QrSeries* item = series.get(); item != nullptr; item = item->Next()) written += item->sweeps != nullptr;
  writer.WriteBytes(kMagic, kMagicBytes);
  writer.WriteI32(kFormatVersion);
  writer.WriteI32(sampleWidth);
  writer.WriteI32(written);
  for (const QrSeries* item = series.get(); item != nullptr; item = item->Next()) {
    if (item->sweeps != nullptr && !item->WriteOnFile(writer, kFormatVersion, host)) return false;
  }
  WriteTimeStamp(writer, creationTime);
  writer.WriteString(firstText);
  writer.WriteString(secondText);
  writer.WriteI32(spareInt);
  for (const std::int32_t value : spareInts) writer.WriteI32(value);
  return writer.ok();
}

bool DataFile::ReadFromFile(BinaryReader& reader, int& version, HostPort& host, DataFileReadPlace* where) {
  DataFileReadPlace unused;
  DataFileReadPlace& place = where != nullptr ? *where : unused;
  // A place the caller used before is reset, so that nothing from an earlier read ends up in this
  // one's diagnosis.
  place = DataFileReadPlace{};
  if (reader.Remaining() < kShortestFile) {
    place.RefuseFile("the file is " + GroupedDigits(reader.Remaining()) + " bytes long, too short for a data file");
    return false;
  }
  char magic[kMagicBytes];
  if (!reader.ReadBytes(magic, kMagicBytes) || std::memcmp(magic, kMagic, kMagicBytes) != 0) {
    place.RefuseFile("it does not begin with \"Quarbel\" — it is no data file");
    return false;
  }
  version = reader.ReadI32();
  const std::int32_t width = reader.ReadI32();
  // A version this program does not know would be read with the wrong layout.
  if (!reader.ok()) return false;
  if (version < 0 || version > kFormatVersion) {
    place.RefuseFile("its format version is " + std::to_string(version) + ", which this program does not read");
    return false;
  }
  // The object is changed only from here on: a file refused further up leaves the previous sample
  // width and series as they were.
  sampleWidth = width;
  Clear();

  const std::int32_t count = reader.ReadI32();
  if (!reader.ok()) return false;
  if (count < 0) {
    host.Alert("no of series < 0");
    numberOfSeries = 0;
    place.Refuse("the number of series is " + std::to_string(count));
    return false;
  }
  place.seriesCount = count;
  // Made after Clear, because the builder remembers the last element of the list it is given and
  // would otherwise point to a deleted series.
  ChainBuilder<QrSeries> chain(series);
  for (std::int32_t i = 0; i < count; ++i) {
    place.series = i + 1;
    place.record = DataFileReadPlace::Record::kSeriesHeader;
    QrSeries* item = nullptr;
    try {
      // The series joins the list before it is read, so a failure inside it leaves it there half
      // filled. KeepCompleteSeries counts on this when it drops the series the read stopped in.
      item = chain.Append(std::make_unique<QrSeries>());
    } catch (const std::bad_alloc&) {
      host.Alert("could not allocate a series");
      numberOfSeries = 0;
      place.Refuse("the series does not fit into memory");
      return false;
    }
    numberOfSeries = i + 1;
    if (!item->ReadFromFile(reader, version, host, &place)) return false;
  }

  // Set once the loop has read every series. From here a failure can cost only the closing fields,
  // and KeepCompleteSeries then keeps the whole list.
  place.record = DataFileReadPlace::Record::kFileEnd;
  creationTime = ReadTimeStamp(reader);
  firstText = reader.ReadString();
  secondText = reader.ReadString();
  spareInt = reader.ReadI32();
  for (std::int32_t& value : spareInts) value = reader.ReadI32();
  if (!reader.ok()) return false;
  version = kFormatVersion;
  return true;
}

DataFile::SaveResult DataFile::SaveToPath(const std::string& path, HostPort& host, std::string& errorText) const {
  errorText.clear();
  AtomicFileWriter file(path);
  if (!file.IsOpen()) {
    errorText = file.ErrorText();
    return SaveResult::kCouldNotCreate;
  }
  BinaryWriter writer(file.Stream());
  if (!WriteOnFile(writer, host)) {
    if (!writer.ok()) errorText = std::strerror(errno);
    file.Abandon();
    return SaveResult::kWriteFailed;
  }
  if (!file.Commit()) {
    errorText = file.ErrorText();
    return SaveResult::kWriteFailed;
  }
  return SaveResult::kSaved;
}

DataFile::LoadResult DataFile::LoadFromPath(const std::string& path, int& version, HostPort& host,
                                            std::string* diagnosis, DataFileReadPlace* where) {
  // Without a slash, find_last_of gives npos, and adding 1 wraps it to 0, so the whole path serves
  // as the name. "data/cells.dat" gives "cells.dat".
  const std::string name = path.substr(path.find_last_of('/') + 1);
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) {
    if (diagnosis != nullptr) *diagnosis = name + ": the file cannot be opened: " + std::strerror(errno);
    return LoadResult::kCouldNotOpen;
  }
  // A folder opens like a file here; reading it would only report a missing "Quarbel".
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    std::fclose(stream);
    if (diagnosis != nullptr) *diagnosis = name + ": it is a folder, not a data file";
    return LoadResult::kCouldNotOpen;
  }
  std::vector<char> buffer(kStreamBufferBytes);
  // This has to come before the first read of the stream, and the buffer has to live until fclose,
  // as the stream goes on using it.
  std::setvbuf(stream, buffer.data(), _IOFBF, buffer.size());
  BinaryReader reader(stream);
  DataFileReadPlace unused;
  DataFileReadPlace& place = where != nullptr ? *where : unused;
  const bool read = ReadFromFile(reader, version, host, &place);
  // Worded before the stream is closed, since the description asks the reader for its position and
  // failure.
  if (!read && diagnosis != nullptr) *diagnosis = DescribeReadFailure(name, place, reader);
  std::fclose(stream);
  return read ? LoadResult::kRead : LoadResult::kReadFailed;
}

int DataFile::KeepCompleteSeries(const DataFileReadPlace& place) {
  if (place.noDataFile || place.series < 1) {
    Clear();
    return 0;
  }
  // Only the closing fields of the file were lost: every series is whole.
  const bool lastIsWhole = place.record == DataFileReadPlace::Record::kFileEnd;
  // A read that stopped in series 4 of 6 leaves four in the list, and min(4, 3) keeps three. If
  // the fourth could not even be allocated, the list holds three and none is removed.
  const int whole = lastIsWhole ? SeriesCount() : std::min(SeriesCount(), place.series - 1);
  while (SeriesCount() > whole) RemoveSeriesAt(SeriesCount() - 1);
  return whole;
}

std::string DataFile::SalvageLine(int kept, const DataFileReadPlace& place, const std::string& fileName) {
  return std::to_string(kept) + " of " + std::to_string(place.seriesCount) + " series came back from " + fileName +
         " (read completely before the damage)";
}
