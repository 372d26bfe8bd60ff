#pragma once

#include <array>
#include <string>

// Values the model file carries for layouts that used them once; nothing reads them, they only survive a
// load and a save.
struct ModelFileReserve {
  struct Record {
    std::array<int, 6> integers{};
    std::array<double, 2> values{};
    std::string text = "0";
  };
  static constexpr int kRecordCount = 32;

  double value1 = 1e-6;
  double value2 = 1.0;
  std::array<Record, kRecordCount> records{};
  int count = 0;
};
