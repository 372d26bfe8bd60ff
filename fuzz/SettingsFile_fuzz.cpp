// The settings file reader: no crash, and a file that reads is written back and read again to the same bytes.
#include "FuzzInput.h"
#include "settings/SettingsRecord.h"

namespace {

constexpr double kAdcRangeV = 10.0;
constexpr double kDacRangeV = 10.0;

std::string Written(const SettingsRecord& record) {
  bool written = false;
  std::string bytes =
      BytesWritten([&](std::FILE* stream) { return record.WriteToFile(stream, kAdcRangeV, kDacRangeV); }, written);
  Require(written, "settings that were read can be written");
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const bool yes : {true, false}) {
    AnsweringHost host(yes);
    SettingsRecord record;
    MemoryStream stream(data, size);
    if (!record.ReadFromFile(stream.get(), "fuzz.set", host)) continue;
    const std::string saved = Written(record);
    SettingsRecord reread;
    MemoryStream savedStream(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size());
    Require(reread.ReadFromFile(savedStream.get(), "fuzz.set", host), "a written settings file reads again");
    Require(Written(reread) == saved, "a written settings file reads back unchanged");
  }
  return 0;
}
