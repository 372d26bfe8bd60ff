/*
 * Checks that time differences follow the calendar, that the clock gives values in range, and that
 * a stamp has a fixed layout of nine 16-bit words on disk. The storage tests write through one
 * stdio stream, close it so that the buffered bytes reach the file, and reopen the path for
 * reading. Raw word reads and writes stand beside the stamp functions, so an error made alike in
 * both directions still shows.
 */
#include "base/TimeStamp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TempDir.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

namespace {
// Leaves dayOfWeek alone; tests that need it set it themselves.
SystemTime At(int year, int month, int day, int hour, int minute, int second, int milliseconds) {
  SystemTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  time.milliseconds = milliseconds;
  return time;
}
}  // namespace

// The result is later minus start, so swapped arguments give a negative value. The rows cross
// midnight, a leap day and the end of a year: from 23:59:59.500 to 00:00:01.000 on the next day is
// 1.5 s.
TEST(TimeStamp, ElapsedSecondsTable) {
  struct Case {
    SystemTime start;
    SystemTime later;
    double seconds;
  };
  const Case cases[] = {
      {At(2024, 3, 5, 10, 0, 0, 0), At(2024, 3, 5, 10, 0, 1, 500), 1.5},
      {At(2024, 3, 5, 10, 0, 1, 500), At(2024, 3, 5, 10, 0, 0, 0), -1.5},
      {At(2024, 3, 5, 23, 59, 59, 500), At(2024, 3, 6, 0, 0, 1, 0), 1.5},
      {At(2024, 2, 29, 23, 59, 59, 0), At(2024, 3, 1, 0, 0, 0, 0), 1.0},
      {At(2023, 12, 31, 23, 59, 59, 0), At(2024, 1, 1, 0, 0, 1, 0), 2.0},
      {At(2024, 3, 6, 0, 0, 1, 0), At(2024, 3, 5, 23, 59, 59, 500), -1.5},
      {At(2024, 3, 5, 8, 0, 0, 0), At(2024, 3, 7, 8, 0, 0, 0), 2 * 86400.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ElapsedSeconds(c.start, c.later), c.seconds);
  }
}

TEST(TimeStamp, DayOfWeekIsNotUsed) {
  SystemTime start = At(2024, 3, 5, 10, 0, 0, 0);
  SystemTime later = start;
  later.dayOfWeek = 4;
  EXPECT_DOUBLE_EQ(ElapsedSeconds(start, later), 0.0);
}

TEST(TimeStamp, CurrentUtcTimeIsPlausible) {
  const SystemTime now = CurrentUtcTime();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
  EXPECT_LE(now.hour, 23);
  EXPECT_LE(now.milliseconds, 999);
  EXPECT_LE(now.dayOfWeek, 6);
}

TEST(TimeStamp, StoredAsNineWordsWithTheMinuteTwice) {
  TempDir dir;
  const auto path = dir.File("stamp.bin");
  SystemTime time = At(2024, 11, 28, 13, 47, 9, 321);
  time.dayOfWeek = 4;
  {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    BinaryWriter writer(out);
    WriteTimeStamp(writer, time);
    ASSERT_TRUE(writer.ok());
    std::fclose(out);
  }
  std::FILE* in = std::fopen(path.c_str(), "rb");
  BinaryReader words(in);
  ASSERT_EQ(words.Remaining(), static_cast<std::uint64_t>(kTimeStampBytes));
  // The order is day, day of week, hour, millisecond, minute twice, month, second, year.
  const int expected[] = {28, 4, 13, 321, 47, 47, 11, 9, 2024};
  for (const int word : expected) EXPECT_EQ(words.ReadU16(), word);
  std::rewind(in);
  BinaryReader reader(in);
  EXPECT_TRUE(SameTimeStamp(ReadTimeStamp(reader), time));
  EXPECT_TRUE(reader.ok());
  std::fclose(in);
}

TEST(TimeStamp, SecondMinuteWordWinsOnReading) {
  TempDir dir;
  const auto path = dir.File("stamp.bin");
  {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    BinaryWriter writer(out);
    // The two minute words differ, 47 and 12, to show which one the reader keeps.
    for (const int word : {28, 4, 13, 321, 47, 12, 11, 9, 2024}) writer.WriteU16(static_cast<std::uint16_t>(word));
    std::fclose(out);
  }
  std::FILE* in = std::fopen(path.c_str(), "rb");
  BinaryReader reader(in);
  EXPECT_EQ(ReadTimeStamp(reader).minute, 12);
  std::fclose(in);

  // A stamp cut short fails the reader.
  in = std::fopen(path.c_str(), "rb");
  std::FILE* cut = std::tmpfile();
  // Ten bytes hold five of the nine words, so the read runs out at the second minute word.
  char bytes[10];
  ASSERT_EQ(std::fread(bytes, 1, sizeof bytes, in), sizeof bytes);
  std::fwrite(bytes, 1, sizeof bytes, cut);
  std::rewind(cut);
  BinaryReader shortReader(cut);
  ReadTimeStamp(shortReader);
  EXPECT_FALSE(shortReader.ok());
  std::fclose(cut);
  std::fclose(in);
}
