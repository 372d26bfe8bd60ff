/*
 * Words a failed read as one line for the user. DescribeReadFailure joins the file's name, the
 * byte reached, the record from RecordText and the cause from Why, while a file that is no data
 * file gets its refusal alone.
 */
#include "data/DataFileReadPlace.h"

#include <cstring>

#include "base/BinaryReader.h"

namespace {

using Record = DataFileReadPlace::Record;

std::string OfSeries(const DataFileReadPlace& place) {
  return "series " + std::to_string(place.series) + " of " + std::to_string(place.seriesCount);
}

std::string RecordText(const DataFileReadPlace& place) {
  switch (place.record) {
    case Record::kFileHeader:
      return "the file header";
    case Record::kSeriesHeader:
      return "the header of " + OfSeries(place);
    case Record::kSweep:
      return "sweep " + std::to_string(place.sweep) + " of " + std::to_string(place.sweepCount) + " of " +
             OfSeries(place);
    case Record::kStimulation:
      return "the stimulation of " + OfSeries(place);
    case Record::kSeriesEnd:
      return "the closing fields of " + OfSeries(place);
    case Record::kFileEnd:
      return "the closing fields of the file";
  }
  return "the file";
}

std::string Why(const DataFileReadPlace& place, const BinaryReader& reader) {
  // A refusal noted by the loading code goes first, because the bytes themselves may have been
  // read without trouble and the reader then has no failure to report.
  if (!place.refusal.empty()) return place.refusal + " — the file is damaged";
  switch (reader.FailureKind()) {
    case BinaryReader::Failure::kPastEnd:
      return GroupedDigits(reader.FailedWanting()) + " bytes were needed there, but the file ends at byte " +
             GroupedDigits(reader.Size()) + " — the file is cut short";
    case BinaryReader::Failure::kTextTooLong:
      return "a text there claims " + GroupedDigits(reader.FailedWanting()) + " bytes — the file is damaged";
    case BinaryReader::Failure::kReadError:
      return std::string("the file could not be read further: ") + std::strerror(reader.FailureErrno());
    case BinaryReader::Failure::kRefused:
    case BinaryReader::Failure::kNone:
      break;
  }
  return "a value there was not accepted";
}

}  // namespace

std::string GroupedDigits(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Works from the right, so an inserted space never shifts the places still to come: 1234567
  // becomes "1234 567", then "1 234 567", and stops with one digit left.
  for (auto position = digits.size(); position > 3; position -= 3) digits.insert(position - 3, " ");
  return digits;
}

std::string DescribeReadFailure(const std::string& fileName, const DataFileReadPlace& place,
                                const BinaryReader& reader) {
  // What is no data file at all has nothing but its refusal to tell.
  if (place.noDataFile) return fileName + ": " + place.refusal;
  // A refused value leaves the reader ok, and the byte is then the one behind what was last read:
  // a negative series count is reported at byte 19, the end of the header.
  const std::uint64_t at = reader.ok() ? reader.Position() : reader.FailedAt();
  return fileName + ": reading stopped at byte " + GroupedDigits(at) + ", in " + RecordText(place) + ": " +
         Why(place, reader);
}
