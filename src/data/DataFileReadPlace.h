#pragma once

#include <cstdint>
#include <string>

class BinaryReader;

// Where a data-file reader was when it stopped, so that the failure can be told in plain words beside the
// readers' own messages: the record, its series and sweep, and a value refused (empty when the file simply
// ended or could not be read further).
struct DataFileReadPlace {
  enum class Record { kFileHeader, kSeriesHeader, kSweep, kStimulation, kSeriesEnd, kFileEnd };

  Record record = Record::kFileHeader;
  int series = 0;  // 1-based
  int seriesCount = 0;
  int sweep = 0;  // 1-based
  int sweepCount = 0;
  std::string refusal;
  bool noDataFile = false;  // refused before anything of a data file was read

  void Refuse(std::string why) { refusal = std::move(why); }
  void RefuseFile(std::string why) {
    refusal = std::move(why);
    noDataFile = true;
  }
};

// One line: the file's name, the record, the byte at which reading stopped and why, e.g. "cells.dat: reading
// stopped at byte 118 394, in sweep 2 of 13 of series 4 of 6: 2 000 bytes were needed there, but the file
// ends at byte 120 000 — the file is cut short".
std::string DescribeReadFailure(const std::string& fileName, const DataFileReadPlace& place,
                                const BinaryReader& reader);
// Numbers of bytes as the lines show them, in groups of three digits: 120 394.
std::string GroupedDigits(std::uint64_t value);
