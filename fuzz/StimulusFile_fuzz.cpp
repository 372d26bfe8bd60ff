// The stimulus file reader (stimulation records back to back): no crash, no allocation beyond what the
// input holds, and a list that reads is written back and read again to the same bytes.
#include "FuzzInput.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "stim/StimulationRecord.h"

namespace {

std::unique_ptr<QrStimulation> Read(const std::string& bytes, HostPort& host) {
  MemoryStream stream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  BinaryReader reader(stream.get());
  return ReadListFromFile(reader, kStimulusFileVersion, host);
}

std::string Written(const QrStimulation* list, HostPort& host) {
  bool written = false;
  std::string bytes = BytesWritten(
      [&](std::FILE* stream) {
        BinaryWriter writer(stream);
        return WriteListOnFile(writer, list, kStimulusFileVersion, host) && writer.ok();
      },
      written);
  Require(written, "a stimulation list that was read can be written");
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (const bool yes : {true, false}) {
    AnsweringHost host(yes);
    const auto list = Read(input, host);
    if (!list) continue;
    const std::string saved = Written(list.get(), host);
    const auto reread = Read(saved, host);
    Require(reread != nullptr, "a written stimulus file reads again");
    Require(Written(reread.get(), host) == saved, "a written stimulus file reads back unchanged");
  }
  return 0;
}
