// The model file reader (every layout from version 1): no crash, no allocation beyond what the input holds,
// and a model that reads is written back and read again to the same bytes.
#include "FuzzInput.h"
#include "model/Model.h"
#include "model/ModelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RequireReadBack<Model>(
      data, size,
      [](std::FILE* stream, HostPort& host) {
        auto model = std::make_unique<Model>(host);
        return ReadModelFile(*model, stream) ? std::move(model) : nullptr;
      },
      [](const Model& model, std::FILE* stream, HostPort&) { return WriteModelFile(model, stream); });
  return 0;
}
