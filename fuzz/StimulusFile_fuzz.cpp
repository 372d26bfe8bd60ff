// The stimulus file reader (stimulation records back to back): no crash, no allocation beyond what the
// input holds, and a list that reads is written back and read again to the same bytes.
#include "FuzzInput.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "stim/StimulationRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RequireReadBack<QrStimulation>(
      data, size,
      [](std::FILE* stream, HostPort& host) {
        BinaryReader reader(stream);
        return ReadListFromFile(reader, kStimulusFileVersion, host);
      },
      [](const QrStimulation& list, std::FILE* stream, HostPort& host) {
        BinaryWriter writer(stream);
        return WriteListOnFile(writer, &list, kStimulusFileVersion, host) && writer.ok();
      });
  return 0;
}
