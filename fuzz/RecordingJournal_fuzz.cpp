// The recording journal reader: no crash, no allocation beyond what the input holds, and what it recovers
// is a data file that is written and reads back whole.
#include "FuzzInput.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "data/DataFile.h"
#include "data/RecordingJournal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryStream input(data, size);
  FakeHost host;
  BinaryReader reader(input.get());
  DataFile file(kSampleBytes, SystemTime{});
  const RecordingJournal::Report report = RecordingJournal::Read(reader, file, host);
  Require(report.sweepCount >= report.seriesCount, "every recovered series holds a sweep");
  if (file.SeriesCount() == 0) return 0;
  bool written = false;
  const std::string bytes = BytesWritten(
      [&](std::FILE* stream) {
        BinaryWriter writer(stream);
        return file.WriteOnFile(writer, host);
      },
      written);
  Require(written, "a recovered file is written");
  MemoryStream again(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  BinaryReader back(again.get());
  DataFile reread(kSampleBytes, SystemTime{});
  int version = -1;
  Require(reread.ReadFromFile(back, version, host), "a recovered file reads back");
  return 0;
}
