#include "app/control/DiagnosticCommands.h"

#include "base/HostPort.h"
#include "data/document/DataFilePath.h"

void DiagnosticCommands::Test() {
  std::string proposal = kSamplePath;
  while (const auto text = host_.PromptText("c", proposal)) proposal = DataFilePath::NextFileName(*text);
}

void DiagnosticCommands::Test2() {
  const bool set = host_.Confirm("Set Bit (else get bit)");
  const auto bit = host_.PromptInteger("bit", bit_);
  if (!bit) return;
  bit_ = *bit;
  const unsigned mask = (bit_ >= 0 && bit_ < kTestBits) ? 1u << bit_ : 0u;
  if (!set) {
    host_.NumberBox(static_cast<double>(testByte_ & mask), "value");
    return;
  }
  const auto value = host_.PromptInteger("1 or 0", 0);
  if (!value) return;
  testByte_ = static_cast<std::uint8_t>(*value != 0 ? (testByte_ | mask) : (testByte_ & ~mask));
}
