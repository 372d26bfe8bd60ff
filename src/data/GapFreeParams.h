#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/ListObject.h"

class BinaryReader;
class BinaryWriter;

// One event of a gap-free recording: a holding-potential change (kind 0) or a comment (kind 2).
class GapFreeParams : public ListObject<GapFreeParams> {
 public:
  enum Kind : std::int32_t { kHoldingPotential = 0, kComment = 2 };
  static constexpr int kFixedRecordBytes = 828;  // without the comment's text

  bool WriteOnFile(BinaryWriter& writer) const;
  // False when the record could not be read completely; the fields read so far keep their new values.
  bool ReadFromFile(BinaryReader& reader);

  std::int32_t kind = kHoldingPotential;
  std::int32_t position = 0;  // sample index from the recording start
  std::string comment;
  double holdingPotentialMv = 0.0;
  double spareDouble = 1.0;
  std::array<double, 100> spareDoubles{};
};

// An event list read from a file: the flag was 1, so a count and up to that many records follow. A record
// that cannot be read completely is dropped and ends the list; the records before it remain.
std::unique_ptr<GapFreeParams> ReadGapFreeEvents(BinaryReader& reader);
// The number of records, then the records of every chain, chain after chain.
void WriteGapFreeEvents(BinaryWriter& writer, const std::vector<const GapFreeParams*>& chains);
