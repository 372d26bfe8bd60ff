/*
 * Feeds byte strings and files to the wave reader and checks the status, the points and the
 * problem text that come out. FromBytes and Load both return a status and fill the WaveFile passed
 * to them. Problem then words a given status, and for a bad line it also uses what the parse left
 * in that same object.
 */
#include "stim/editor/WaveFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"

namespace {

// One input with its outcome. Rows that fail expect no points, so "1\nabc\n3\n" must not leave the
// 1 read before the bad line.
struct WaveCase {
  const char* what;
  std::string text;
  WaveFile::Status status;
  std::vector<double> points;
};

}  // namespace

TEST(WaveFile, ReadsOneNumberPerLineWhateverTheLineEnds) {
  // An indented line of digits continues the number above it, so "12\n  34" gives 1234, while a
  // sign or a blank line in between starts a new number. The NUL row passes its length of 4, as
  // the literal would otherwise end at the NUL.
  const std::vector<WaveCase> cases = {
      {"LF", "1\n-2.5\n3e1\n", WaveFile::Status::kRead, {1.0, -2.5, 30.0}},
      {"CR LF", "1\r\n2\r\n", WaveFile::Status::kRead, {1.0, 2.0}},
      {"CR", "1\r2\r3", WaveFile::Status::kRead, {1.0, 2.0, 3.0}},
      {"no final line end", "-80", WaveFile::Status::kRead, {-80.0}},
      {"blanks around and blank lines", "  4 \n\n\t5\t\n   \n+6\n", WaveFile::Status::kRead, {4.0, 5.0, 6.0}},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "7\n",
       WaveFile::Status::kRead,
       {7.0}},
      {"a number broken over two lines", "12\n  34\n5\n", WaveFile::Status::kRead, {1234.0, 5.0}},
      {"a negative number on an indented line", "12\n -34\n", WaveFile::Status::kRead, {12.0, -34.0}},
      {"indented first line", "  12\n", WaveFile::Status::kRead, {12.0}},
      {"a blank line ends a number", "1\n\n 2\n", WaveFile::Status::kRead, {1.0, 2.0}},
      {"empty", "", WaveFile::Status::kNoPoint, {}},
      {"only blank lines", "\n \r\n\t\n", WaveFile::Status::kNoPoint, {}},
      {"a word", "1\nabc\n3\n", WaveFile::Status::kNotANumber, {}},
      {"a number with a unit", "5 mV\n", WaveFile::Status::kNotANumber, {}},
      {"two numbers on a line", "1 2\n", WaveFile::Status::kNotANumber, {}},
      {"nan", "nan\n", WaveFile::Status::kNotANumber, {}},
      {"infinity", "inf\n", WaveFile::Status::kNotANumber, {}},
      {"beyond the reals", "1e999\n", WaveFile::Status::kNotANumber, {}},
      {"two signs", "+-1\n", WaveFile::Status::kNotANumber, {}},
      {"a NUL", std::string("1\n\0\n", 4), WaveFile::Status::kNotANumber, {}},
      {"a very long line", std::string(1000, '1'), WaveFile::Status::kNotANumber, {}},
  };
  for (const WaveCase& c : cases) {
    WaveFile wave;
    EXPECT_EQ(WaveFile::FromBytes(c.text, wave), c.status) << c.what;
    EXPECT_EQ(wave.Points(), c.points) << c.what;
  }
}

TEST(WaveFile, NamesTheLineThatIsNoNumber) {
  WaveFile wave;
  const auto status = WaveFile::FromBytes("1\r\n2\r\n\r\nthree\r\n", wave);
  EXPECT_EQ(wave.Problem(status), "Line 4 of the wave file is no number: \"three\"");
  EXPECT_EQ(wave.Problem(WaveFile::Status::kNoPoint), "less than 1 point read");
  EXPECT_EQ(wave.Problem(WaveFile::Status::kCannotOpen), "could not open wave file for read");
}

TEST(WaveFile, RefusesMorePointsThanAWaveMayHold) {
  std::string text;
  text.reserve(2 * (WaveFile::kMaxPoints + 1));
  // The <= writes kMaxPoints + 1 lines, one more than allowed.
  for (std::size_t i = 0; i <= WaveFile::kMaxPoints; ++i) text += "1\n";
  WaveFile wave;
  const auto status = WaveFile::FromBytes(text, wave);
  EXPECT_EQ(status, WaveFile::Status::kTooManyPoints);
  EXPECT_TRUE(wave.Points().empty());
  EXPECT_EQ(wave.Problem(status), "The wave file holds more than 10000000 points");
}

TEST(WaveFile, LoadsARegularFileOnly) {
  TempDir dir;
  const std::string path = dir.File("wave.txt");
  {
    // Binary mode keeps each "\r\n" as written on platforms that translate line ends in text mode.
    std::ofstream file(path, std::ios::binary);
    // More than one read chunk, with a number broken across the chunk boundary.
    for (int i = 0; i < 300000; ++i) file << (i % 7) - 3 << "\r\n";
  }
  WaveFile wave;
  ASSERT_EQ(WaveFile::Load(path, wave), WaveFile::Status::kRead);
  ASSERT_EQ(wave.Points().size(), 300000u);
  // 299999 is 7 * 42857, so the last value is 0 - 3 = -3.
  EXPECT_EQ(wave.Points()[299999], (299999 % 7) - 3);
  EXPECT_EQ(WaveFile::Load(dir.File("missing.txt"), wave), WaveFile::Status::kCannotOpen);
  // A directory exists but is no regular file, so it gets the same status as a missing one.
  EXPECT_EQ(WaveFile::Load(dir.Path(), wave), WaveFile::Status::kCannotOpen);
  EXPECT_EQ(WaveFile::Load("", wave), WaveFile::Status::kCannotOpen);
}
