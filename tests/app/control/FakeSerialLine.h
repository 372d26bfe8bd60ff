#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/SerialLine.h"

// What a fake serial line did and is to answer; shared by the test and the line it hands out.
struct SerialScript {
  SerialLine::OpenResult open = SerialLine::OpenResult::kOpened;
  bool configures = true;
  std::deque<SerialLine::WriteResult> writes;  // answered in turn; written when empty
  std::string errorText = "fake error";

  std::vector<std::string> opened;  // the port names asked for
  std::vector<SerialLineFormat> formats;
  std::vector<std::string> written;  // the texts written, one per write
  std::vector<int> timeoutsMs;
  int closes = 0;
  bool isOpen = false;
};

class FakeSerialLine : public SerialLine {
 public:
  explicit FakeSerialLine(SerialScript& script) : script_(script) {}

  OpenResult Open(const std::string& portName) override {
    script_.opened.push_back(portName);
    script_.isOpen = script_.open == OpenResult::kOpened;
    return script_.open;
  }
  bool Configure(const SerialLineFormat& format) override {
    script_.formats.push_back(format);
    return script_.configures;
  }
  WriteResult Write(const std::string& text, int timeoutMs) override {
    script_.written.push_back(text);
    script_.timeoutsMs.push_back(timeoutMs);
    if (script_.writes.empty()) return WriteResult::kWritten;
    const WriteResult result = script_.writes.front();
    script_.writes.pop_front();
    return result;
  }
  void Close() override {
    ++script_.closes;
    script_.isOpen = false;
  }
  bool IsOpen() const override { return script_.isOpen; }
  std::string ErrorText() const override { return script_.errorText; }

  static std::unique_ptr<SerialLine> On(SerialScript& script) { return std::make_unique<FakeSerialLine>(script); }

 private:
  SerialScript& script_;
};
