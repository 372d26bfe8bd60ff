/*
 * Drives two prompt dialogs, one looping over file names until cancelled, one changing or showing
 * a bit of a byte held in memory.
 */
#include "app/control/DiagnosticCommands.h"

#include "base/HostPort.h"
#include "data/document/DataFilePath.h"
#include "hw/elements/ElementsBits.h"

void DiagnosticCommands::Test() {
  std::string proposal = kSamplePath;
  while (const auto text = host_.PromptText("c", proposal)) proposal = DataFilePath::NextFileName(*text);
}

void DiagnosticCommands::Test2() {
  const bool set = host_.Confirm("Set Bit (else get bit)");
  const auto bit = host_.PromptInteger("bit", bit_);
  if (!bit) return;
  // Kept before the value prompt, so the next call proposes this bit even if that prompt is
  // cancelled.
  bit_ = *bit;
  if (!set) {
    host_.NumberBox(static_cast<double>(ElementsBits::Test(testByte_, bit_)), "value");
    return;
  }
  const auto value = host_.PromptInteger("1 or 0", 0);
  if (!value) return;
  testByte_ = *value != 0 ? ElementsBits::Set(testByte_, bit_) : ElementsBits::Clear(testByte_, bit_);
}
