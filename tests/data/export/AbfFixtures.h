#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataFixtures.h"
#include "data/export/AbfHeader.h"
#include "data/export/AbfHeaderLayout.h"

// What a writer put into a temporary file: the whole file, its header and its samples.
struct AbfBytes {
  std::string file;

  AbfHeader Header() const {
    AbfHeader::Bytes bytes{};
    std::memcpy(bytes.data(), file.data(), std::min(file.size(), bytes.size()));
    return AbfHeader(bytes);
  }
  // Multiplexed sample index of the data section.
  std::int16_t Sample(std::size_t index) const {
    std::int16_t value = 0;
    std::memcpy(&value, file.data() + abf::kHeaderBytes + 2 * index, sizeof value);
    return value;
  }
  std::int32_t I32At(std::size_t offset) const {
    std::int32_t value = 0;
    std::memcpy(&value, file.data() + offset, sizeof value);
    return value;
  }
};

inline AbfBytes WrittenBy(const std::function<void(std::FILE*)>& write) {
  TempStream stream;
  write(stream.get());
  std::fflush(stream.get());
  std::fseek(stream.get(), 0, SEEK_END);
  const long size = std::ftell(stream.get());
  AbfBytes bytes;
  bytes.file.resize(static_cast<std::size_t>(size));
  std::rewind(stream.get());
  if (size > 0 && std::fread(bytes.file.data(), 1, bytes.file.size(), stream.get()) != bytes.file.size())
    bytes.file.clear();
  return bytes;
}

// The value an ABF reader makes of stored integer n in channel slot: n x fADCRange / (fInstrumentScaleFactor x
// fSignalGain x fADCProgrammableGain x lADCResolution), in the slot's unit.
inline double ReaderValue(const AbfHeader& header, int slot, int n) {
  const auto at = [slot](std::size_t offset) { return offset + 4 * static_cast<std::size_t>(slot); };
  return n * static_cast<double>(header.F32(abf::fADCRange)) /
         (static_cast<double>(header.F32(at(abf::fInstrumentScaleFactor))) * header.F32(at(abf::fSignalGain)) *
          header.F32(at(abf::fADCProgrammableGain)) * header.I32(abf::lADCResolution));
}

inline std::string UnitText(const AbfHeader& header, int slot) {
  std::string text = header.Text(abf::sADCUnits + abf::kUnitBytes * static_cast<std::size_t>(slot), abf::kUnitBytes);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A series of sweeps of the given lengths whose samples tell their place: channel c, point i of sweep s holds
// 1000 s + 100 c + i (wrapping in 16 bits).
inline std::unique_ptr<QrSeries> NumberedSeries(int channels, const std::vector<int>& lengths, bool gapFree) {
  auto series = std::make_unique<QrSeries>(StampAt(2024, 5, 17, 9, 30, 0, 0));
  series->NumberOfChannels = channels;
  series->gapFree = gapFree ? 1 : 0;
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    auto sweep = std::make_unique<Sweep>(kSampleBytes, StampAt(2024, 5, 17, 9, 30, 1, 0));
    sweep->numberOfChannels = channels;
    sweep->numberOfPoints = lengths[s];
    sweep->AllocateBuffers();
    for (int c = 0; c < channels; ++c)
      for (int i = 0; i < lengths[s]; ++i)
        sweep->data[c][i] = static_cast<std::int16_t>(1000 * static_cast<int>(s) + 100 * c + i);
    series->AddSweep(std::move(sweep));
  }
  return series;
}

inline std::int16_t NumberedSample(int sweep, int channel, int point) {
  return static_cast<std::int16_t>(1000 * sweep + 100 * channel + point);
}
