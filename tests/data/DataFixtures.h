/*
 * Builds sweeps and series with predictable contents and turns records into byte strings and back.
 * MakeSeries fills a series through MakeSweep, with the sweep index as seed so that the sweeps
 * differ. FileBytes and SeriesBytes go through BytesOf, which lends a BinaryWriter a TempStream
 * and collects what was written; ReadFileFromBytes goes the opposite way. A stream lives for one
 * call, so no bytes carry over to the next.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "FakeHost.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/TimeStamp.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "stim/QrStimulation.h"

// Small helpers shared by the data tests: records built in memory, and bytes written to and read from a
// temporary stream.

inline SystemTime StampAt(int year, int month, int day, int hour, int minute, int second, int milliseconds) {
  SystemTime time;
  time.year = year;
  time.month = month;
  // Derived from the day alone, so it is repeatable and stays within 0 to 6: day 17 gives 20 % 7 =
  // 6.
  time.dayOfWeek = (day + 3) % 7;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  time.milliseconds = milliseconds;
  return time;
}

// Samples of channel c are seed + 7c + 3i (wrapping in 16 bits); leak samples are their negatives.
inline std::unique_ptr<Sweep> MakeSweep(int channels, int points, bool leak, int seed = 0) {
  auto sweep = std::make_unique<Sweep>(kSampleBytes, StampAt(2024, 5, 17, 9, 30, 15, 250 + seed));
  sweep->numberOfChannels = channels;
  sweep->numberOfPoints = points;
  sweep->leakFlag = leak ? 1 : 0;
  sweep->sweepNumber = sweep->sweepNumberCopy = seed + 1;
  // Takes no arguments, so channels, points and leak flag must be set first; the loops below then
  // write by index.
  sweep->AllocateBuffers();
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < points; ++i) {
      sweep->data[c][i] = static_cast<std::int16_t>(seed + 7 * c + 3 * i);
      if (leak) sweep->leakData[c][i] = static_cast<std::int16_t>(-(seed + 7 * c + 3 * i));
    }
  }
  return sweep;
}

// Sweep s gets seed s, hence number s + 1 and a stamp at 250 + s milliseconds.
inline std::unique_ptr<QrSeries> MakeSeries(int channels, int sweeps, int points, bool leak, bool withStimulation) {
  auto series = std::make_unique<QrSeries>(StampAt(2024, 5, 17, 9, 30, 0, 0));
  series->NumberOfChannels = channels;
  for (int s = 0; s < sweeps; ++s) series->AddSweep(MakeSweep(channels, points, leak, s));
  if (withStimulation) series->stimulation = QrStimulation::MakeDefault();
  return series;
}

// A stream holding what write produced, rewound for reading; closed by the holder.
class TempStream {
 public:
  TempStream() : stream_(std::tmpfile()) {}
  explicit TempStream(const std::string& bytes) : TempStream() {
    std::fwrite(bytes.data(), 1, bytes.size(), stream_);
    std::rewind(stream_);
  }
  ~TempStream() {
    // tmpfile returns null on failure, and fclose must not be given null.
    if (stream_ != nullptr) std::fclose(stream_);
  }
  // A copy would close the same stream a second time.
  TempStream(const TempStream&) = delete;
  TempStream& operator=(const TempStream&) = delete;
  std::FILE* get() const { return stream_; }

 private:
  std::FILE* stream_;
};

// The bytes a writer function produces.
inline std::string BytesOf(const std::function<void(BinaryWriter&)>& write) {
  TempStream stream;
  BinaryWriter writer(stream.get());
  write(writer);
  std::fflush(stream.get());
  // The position after writing serves as the size, so write must leave the stream at its end. A
  // short read below gives an empty string.
  const long size = std::ftell(stream.get());
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::rewind(stream.get());
  if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), stream.get()) != bytes.size()) bytes.clear();
  return bytes;
}

inline std::string FileBytes(const DataFile& file, HostPort& host) {
  return BytesOf([&](BinaryWriter& writer) { file.WriteOnFile(writer, host); });
}

inline std::string SeriesBytes(const QrSeries& series, HostPort& host, int version = DataFile::kFormatVersion) {
  return BytesOf([&](BinaryWriter& writer) { series.WriteOnFile(writer, version, host); });
}

// Reads a whole data file from bytes.
inline bool ReadFileFromBytes(const std::string& bytes, DataFile& file, HostPort& host, int* version = nullptr) {
  TempStream stream(bytes);
  BinaryReader reader(stream.get());
  int readVersion = -1;
  const bool ok = file.ReadFromFile(reader, readVersion, host);
  // Handed out even when reading fails; it stays -1 if no version was read.
  if (version != nullptr) *version = readVersion;
  return ok;
}

// Copies the value as it lies in memory, so the byte order is the machine's own: on x86 a 32-bit 1
// becomes 01 00 00 00.
template <typename T>
std::string LittleEndian(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}
