/*
 * Reads the UTC clock into SystemTime values, compares and subtracts them, and stores them as
 * 16-bit words. Intervals come from a day number plus the seconds within the day, so no calendar
 * rule is needed outside DaysFromCivil. The stored words carry no tags, so WriteTimeStamp and
 * ReadTimeStamp must keep the same order.
 */
#include "base/TimeStamp.h"

#include <chrono>
#include <cstdint>

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date; any field values give a defined result.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  // January and February count as the end of the year before, which puts the leap day last in the
  // counted year.
  year -= month <= 2;
  // Division truncates toward zero, so negative years are shifted to round down: year -1 gives era
  // -1 and yearOfEra 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  // Months run from March as 0; the formula gives the days before the month, as (153 * 1 + 2) / 5
  // = 31 for April.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days. For 1970-01-01 the first two terms are 584388 + 135080 =
  // 719468, so the result is 0.
  return era * 146097 + dayOfEra - 719468;
}

double SecondsOfDay(const SystemTime& time) {
  return time.hour * 3600.0 + time.minute * 60.0 + time.second + time.milliseconds / 1000.0;
}

}  // namespace

SystemTime CurrentUtcTime() {
  using namespace std::chrono;
  // The clock is read once, so date and time of day belong together even at midnight.
  const auto now = system_clock::now();
  const auto today = floor<days>(now);
  const year_month_day date{today};
  const hh_mm_ss clock{floor<milliseconds>(now - today)};
  SystemTime time;
  time.year = static_cast<int>(date.year());
  time.month = static_cast<int>(static_cast<unsigned>(date.month()));
  time.day = static_cast<int>(static_cast<unsigned>(date.day()));
  // c_encoding counts from Sunday as 0.
  time.dayOfWeek = static_cast<int>(weekday{today}.c_encoding());
  time.hour = static_cast<int>(clock.hours().count());
  time.minute = static_cast<int>(clock.minutes().count());
  time.second = static_cast<int>(clock.seconds().count());
  time.milliseconds = static_cast<int>(clock.subseconds().count());
  return time;
}

double ElapsedSeconds(const SystemTime& start, const SystemTime& later) {
  const auto dayDifference =
      DaysFromCivil(later.year, later.month, later.day) - DaysFromCivil(start.year, start.month, start.day);
  // From 23:59:59.500 to 00:00:00.250 of the next day this is 86400 + (0.25 - 86399.5) = 0.75.
  return static_cast<double>(dayDifference) * 86400.0 + (SecondsOfDay(later) - SecondsOfDay(start));
}

// The day of week takes part, so stamps that differ in nothing else are unequal although
// ElapsedSeconds gives 0 for them.
bool SameTimeStamp(const SystemTime& a, const SystemTime& b) {
  return a.year == b.year && a.month == b.month && a.dayOfWeek == b.dayOfWeek && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.milliseconds == b.milliseconds;
}

void WriteTimeStamp(BinaryWriter& writer, const SystemTime& time) {
  // Keeps the low 16 bits; a field outside 0 to 65535 does not come back as it was.
  const auto word = [](int field) { return static_cast<std::uint16_t>(field); };
  writer.WriteU16(word(time.day));
  writer.WriteU16(word(time.dayOfWeek));
  writer.WriteU16(word(time.hour));
  writer.WriteU16(word(time.milliseconds));
  writer.WriteU16(word(time.minute));
  writer.WriteU16(word(time.minute));
  writer.WriteU16(word(time.month));
  writer.WriteU16(word(time.second));
  writer.WriteU16(word(time.year));
}

SystemTime ReadTimeStamp(BinaryReader& reader) {
  SystemTime time;
  time.day = reader.ReadU16();
  time.dayOfWeek = reader.ReadU16();
  time.hour = reader.ReadU16();
  time.milliseconds = reader.ReadU16();
  time.minute = reader.ReadU16();
  // Without this second read the month, second and year would each be taken one word too early.
  time.minute = reader.ReadU16();
  time.month = reader.ReadU16();
  time.second = reader.ReadU16();
  time.year = reader.ReadU16();
  return time;
}
