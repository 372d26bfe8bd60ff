// The data file reader (every format version, every record inside): no crash, no allocation beyond what
// the input holds, and a file that reads is written back and read again to the same bytes.
#include "FuzzInput.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "data/DataFile.h"

namespace {

bool Read(const std::string& bytes, DataFile& file, HostPort& host) {
  MemoryStream stream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  BinaryReader reader(stream.get());
  int version = -1;
  return file.ReadFromFile(reader, version, host);
}

std::string Written(const DataFile& file, HostPort& host) {
  bool written = false;
  std::string bytes = BytesWritten(
      [&](std::FILE* stream) {
        BinaryWriter writer(stream);
        return file.WriteOnFile(writer, host);
      },
      written);
  Require(written, "a data file that was read can be written");
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (const bool yes : {true, false}) {
    AnsweringHost host(yes);
    DataFile file(kSampleBytes, SystemTime{});
    if (!Read(input, file, host)) continue;
    const std::string saved = Written(file, host);
    DataFile reread(kSampleBytes, SystemTime{});
    Require(Read(saved, reread, host), "a written data file reads again");
    Require(Written(reread, host) == saved, "a written data file reads back unchanged");
  }
  return 0;
}
