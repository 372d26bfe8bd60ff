#pragma once

#include <string>

#include "base/FileHandle.h"

// The parameters file that other programs read while the front panel rewrites it: one line at the start of the
// file, replacing its beginning. The file is opened once (created when absent) and kept open.
class ParameterFile {
 public:
  struct Line {
    double resistanceOhm = 0.0;
    double currentA = 0.0;
    double holdingMv = 0.0;
    double voltageReading = 0.0;
    double gain = 0.0;
    double rsOhm = 0.0;
    double cmF = 0.0;
    double bandwidthHz = 0.0;
    double temperatureC = 0.0;
    double userParam1 = 0.0;
    double userParam2 = 0.0;
    bool sealTestRunning = false;
  };

  // "R" R/1e6 (%6.0f) ";I" I/1e-12 (%7.2f) ";H" holding/1e3 (%4.3f) ";V" voltage/1e3 (%4.3f) ";G" gain/1e9 (%4.2f)
  // ";Rs" Rs/1e6 (%4.2f) ";Cm" Cm/1e-12 (%4.2f) ";f" bandwidth (%4.2f) ";T" temperature (%3.1f) ";U" (%4.3f)
  // ";u" (%4.3f) ";S" and "1;#" or "0;#"; numbers with a decimal point whatever the locale.
  static std::string Text(const Line& line);

  // Opens path for writing at its start; false (and closed) when it cannot be opened.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }
  // Writes the text at the start of the file and flushes it; false when that failed.
  bool Write(const std::string& text);

 private:
  FileHandle file_;
  std::string path_;
};
