#pragma once

#include <cstdint>

class HostPort;

// The diagnostic entries "test" of the Actions menu (the value prompt "c" again and again, each time proposing the
// next numbered file name of the previous text) and "test2" of the Help menu (a remembered test byte whose bits
// are set or shown; no interface is addressed).
class DiagnosticCommands {
 public:
  static constexpr const char* kSamplePath = "/tmp/quarbel/data1.dat";

  explicit DiagnosticCommands(HostPort& host) : host_(host) {}

  void Test();
  void Test2();
  std::uint8_t TestByte() const { return testByte_; }

 private:
  HostPort& host_;
  std::uint8_t testByte_ = 0;
  int bit_ = 0;
};
