#pragma once

#include "base/HostPort.h"

class BinaryReader;
class BinaryWriter;

// Time stamps of series and sweeps are SystemTime values (year, month, day of week, day, hour, minute,
// second, millisecond).

// The platform's UTC system time with milliseconds.
SystemTime CurrentUtcTime();

// Seconds from start to later, from the full date and time, so that an interval across midnight or the
// end of a month stays positive; negative when later lies before start. The day of week is not used.
double ElapsedSeconds(const SystemTime& start, const SystemTime& later);

bool SameTimeStamp(const SystemTime& a, const SystemTime& b);

// The stored form: nine unsigned 16-bit words, day, day of week, hour, millisecond, minute, minute again,
// month, second, year.
constexpr int kTimeStampBytes = 18;
void WriteTimeStamp(BinaryWriter& writer, const SystemTime& time);
// Both minute words go into the minute, the second one last. On a short read the reader fails.
SystemTime ReadTimeStamp(BinaryReader& reader);
