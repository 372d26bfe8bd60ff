// The settings file reader: no crash, and a file that reads is written back and read again to the same bytes.
#include "FuzzInput.h"
#include "settings/SettingsRecord.h"

namespace {
constexpr double kAdcRangeV = 10.0;
constexpr double kDacRangeV = 10.0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RequireReadBack<SettingsRecord>(
      data, size,
      [](std::FILE* stream, HostPort& host) {
        auto record = std::make_unique<SettingsRecord>();
        return record->ReadFromFile(stream, "fuzz.set", host) ? std::move(record) : nullptr;
      },
      [](const SettingsRecord& record, std::FILE* stream, HostPort&) {
        return record.WriteToFile(stream, kAdcRangeV, kDacRangeV);
      });
  return 0;
}
