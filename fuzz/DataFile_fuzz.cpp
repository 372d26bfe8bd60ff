// The data file reader (every format version, every record inside): no crash, no allocation beyond what
// the input holds, and a file that reads is written back and read again to the same bytes. A file that does
// not read gives back the series read completely before the damage, which are written and read whole.
#include "FuzzInput.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "data/DataFile.h"
#include "data/DataFileReadPlace.h"

namespace {

void RequireSalvageReadsWhole(const std::uint8_t* data, std::size_t size) {
  MemoryStream input(data, size);
  FakeHost host;
  BinaryReader reader(input.get());
  DataFile file(kSampleBytes, SystemTime{});
  DataFileReadPlace place;
  int version = -1;
  if (file.ReadFromFile(reader, version, host, &place)) return;
  const int kept = file.KeepCompleteSeries(place);
  Require(kept == file.SeriesCount(), "the series kept are counted");
  Require(kept <= place.seriesCount, "no more series come back than the file claims");
  if (kept == 0) return;
  bool written = false;
  const std::string bytes = BytesWritten(
      [&](std::FILE* stream) {
        BinaryWriter writer(stream);
        return file.WriteOnFile(writer, host);
      },
      written);
  Require(written, "the series that came back are written");
  MemoryStream again(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  BinaryReader back(again.get());
  DataFile reread(kSampleBytes, SystemTime{});
  Require(reread.ReadFromFile(back, version, host) && reread.SeriesCount() == kept,
          "the series that came back read whole");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RequireReadBack<DataFile>(
      data, size,
      [](std::FILE* stream, HostPort& host) {
        auto file = std::make_unique<DataFile>(kSampleBytes, SystemTime{});
        BinaryReader reader(stream);
        int version = -1;
        return file->ReadFromFile(reader, version, host) ? std::move(file) : nullptr;
      },
      [](const DataFile& file, std::FILE* stream, HostPort& host) {
        BinaryWriter writer(stream);
        return file.WriteOnFile(writer, host);
      });
  RequireSalvageReadsWhole(data, size);
  return 0;
}
