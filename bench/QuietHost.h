#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/HostPort.h"

// A host without a user for the benchmarks: boxes, lines and questions go nowhere, every question is answered
// no, nothing is chosen and the profile is empty. Clock, timers and messages are each benchmark's own.
class QuietHost : public HostPort {
 public:
  void Alert(const std::string&) override {}
  void Sorry(const std::string&) override {}
  void Attention(const std::string&) override {}
  void MessageBox(const std::string&, const std::string&) override {}
  bool Confirm(const std::string&) override { return false; }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void NumberBox(double, const std::string&) override {}
  void WriteLine(const std::string&) override {}
  std::optional<double> PromptValue(const std::string&, double) override { return std::nullopt; }
  std::optional<std::string> ChooseFileToOpen(const FileChoiceRequest&) override { return std::nullopt; }
  std::optional<std::string> ChooseFileToSave(const FileChoiceRequest&) override { return std::nullopt; }
  void SetWaitCursor(bool) override {}
  void SetMessageHandler(MessageHandler) override {}
  SystemTime LocalTime() override { return SystemTime{2026, 1, 1, 1, 12, 0, 0, 0}; }
  void SeedRandom(unsigned) override {}
  std::string ProfileString(const std::string&, const std::string&, const std::string& fallback) override {
    return fallback;
  }
  void WriteProfileString(const std::string&, const std::string&, const std::string&) override {}
  std::vector<std::uint8_t> ProfileBinary(const std::string&, const std::string&) override { return {}; }
  void WriteProfileBinary(const std::string&, const std::string&, const std::vector<std::uint8_t>&) override {}
};
