// The data file reader (every format version, every record inside): no crash, no allocation beyond what
// the input holds, and a file that reads is written back and read again to the same bytes.
#include "FuzzInput.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "data/DataFile.h"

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
  return 0;
}
