/*
 * Follows command text from raw bytes to values. CommandFile turns the bytes of a file into one
 * text with a lookup from offset to line, CommandReader cuts a text into commands, and
 * ParsedCommand splits a command into keyword and argument and reads numbers from the argument.
 * Most tests run a table of inputs against expected results, and one passes a file's text on to
 * the reader to check the two stages together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/control/CommandFile.h"
#include "app/control/CommandReader.h"
#include "app/control/ParsedCommand.h"

namespace {

// Stops at the first result that tests false, so whatever follows a terminating command is missing
// from the vector, which is how the cases show where a string ended.
std::vector<std::string> Commands(const std::string& text) {
  std::vector<std::string> commands;
  CommandReader reader(text);
  while (const auto command = reader.Next()) commands.emplace_back(*command);
  return commands;
}

}  // namespace

TEST(CommandSyntaxTest, CommandsEndAtSemicolonsAndLineEndsAndAShortOneEndsTheString) {
  struct Case {
    const char* text;
    std::vector<std::string> commands;
  };
  // Length counts after trimming: " ab " has four characters as written but two without its
  // blanks, so it ends the string and "SW 1" is not reached.
  const Case cases[] = {
      {"VHOLD -0.06; SW 0;WAIT", {"VHOLD -0.06", "SW 0", "WAIT"}},
      {"  CLEAR  \nBREAK\rSTOP\r", {"CLEAR", "BREAK", "STOP"}},
      {"CLEAR\r\nBREAK", {"CLEAR"}},  // between CR and LF is an empty command
      {"SW 0;;SW 1", {"SW 0"}},       // an empty command is a terminator
      {"SW 0; ab ;SW 1", {"SW 0"}},   // so is one of fewer than 3 characters
      {"SW 0;", {"SW 0"}},
      {"", {}},
      {"\tZAP\t", {"ZAP"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Commands(c.text), c.commands) << c.text;
}

TEST(CommandSyntaxTest, KeywordIsUpperCasedAndArgumentToo_ExceptForWaitAndComment) {
  struct Case {
    const char* command;
    const char* keyword;
    const char* argument;
  };
  const Case cases[] = {
      {"setmode wholecell", "SETMODE", "WHOLECELL"},
      {"comment Cell 3, Bath B", "COMMENT", "Cell 3, Bath B"},
      {"wait  100ms ", "WAIT", "100ms"},
      {"BREAK", "BREAK", ""},
      {"vhold    -0.06   ", "VHOLD", "-0.06"},
  };
  for (const Case& c : cases) {
    const ParsedCommand parsed = ParsedCommand::From(c.command);
    EXPECT_EQ(parsed.keyword, c.keyword) << c.command;
    EXPECT_EQ(parsed.argument, c.argument) << c.command;
  }
  EXPECT_EQ(ParsedCommand::From("comment Mixed Case").Echo(), "COMMENT Mixed Case");
  // The blank between keyword and argument is echoed even when the argument is empty.
  EXPECT_EQ(ParsedCommand::From("clear").Echo(), "CLEAR ");
}

TEST(CommandSyntaxTest, NumbersAreReadLeniently) {
  struct Case {
    const char* argument;
    int integer;
    double real;
  };
  // The longest numeric start counts and the rest is ignored. "-3.5E2X" gives the integer -3,
  // which stops at the point, and the real -350. "0X10" stops at the X, and an integer too large
  // is held at 2147483647 instead of wrapping.
  const Case cases[] = {
      {"12abc", 12, 12.0},
      {"  -3.5E2X", -3, -350.0},
      {"", 0, 0.0},
      {"ABC", 0, 0.0},
      {"+7", 7, 7.0},
      {".5", 0, 0.5},
      {"-0.06SW 0", 0, -0.06},
      {"0X10", 0, 0.0},
      {"99999999999", 2147483647, 99999999999.0},
      {"1E-3MS", 1, 0.001},
  };
  for (const Case& c : cases) {
    ParsedCommand parsed{"X", c.argument};
    EXPECT_EQ(parsed.Integer(), c.integer) << c.argument;
    EXPECT_DOUBLE_EQ(parsed.Real(), c.real) << c.argument;
  }
  EXPECT_TRUE(std::isinf((ParsedCommand{"X", "1E999"}.Real())));
  // Digits that overflow give infinity, but the word itself is no number and reads as 0.
  EXPECT_EQ((ParsedCommand{"X", "INF"}.Real()), 0.0);
}

TEST(CommandFileTest, LinesRunTogetherAndEachCommandKnowsItsLine) {
  CommandFile file;
  ASSERT_EQ(CommandFile::FromBytes("VHOLD -0.06;\r\nSW 0;\n\nBREAK\nSTOP", file), CommandFile::Status::kRead);
  EXPECT_EQ(file.Text(), "VHOLD -0.06;SW 0;BREAKSTOP");
  EXPECT_EQ(file.LineAt(0), 1);
  EXPECT_EQ(file.LineAt(12), 2);                      // "SW 0"
  EXPECT_EQ(file.LineAt(file.Text().find("BR")), 4);  // after the empty third line
  EXPECT_EQ(file.LineAt(file.Text().find("STOP")), 5);
  // Line ends are dropped from a file's text, so BREAK, which has no semicolon, joins the STOP of
  // the next line.
  const std::vector<std::string> commands{"VHOLD -0.06", "SW 0", "BREAKSTOP"};
  EXPECT_EQ(Commands(file.Text()), commands);
}

TEST(CommandFileTest, WhatIsNoCommandFileSaysWhy) {
  CommandFile file;
  // The length is passed because a plain literal would end at the zero byte, leaving valid text.
  EXPECT_EQ(CommandFile::FromBytes(std::string("SW 0;\0WAIT", 10), file), CommandFile::Status::kNotText);
  EXPECT_EQ(CommandFile::FromBytes("SW 0;\x01", file), CommandFile::Status::kNotText);
  EXPECT_EQ(CommandFile::FromBytes(std::string(CommandFile::kMaxBytes + 1, ';'), file), CommandFile::Status::kTooLarge);
  ASSERT_EQ(CommandFile::FromBytes("\xEF\xBB\xBFSW 0;COMMENT 5 \xC2\xB5m", file), CommandFile::Status::kRead);
  EXPECT_EQ(file.Text(), "SW 0;COMMENT 5 \xC2\xB5m");

  TempDir folder;
  EXPECT_EQ(CommandFile::Load(folder.File("missing.cmd"), file), CommandFile::Status::kCannotOpen);
  EXPECT_EQ(CommandFile::Load(folder.Path(), file), CommandFile::Status::kCannotOpen);  // a folder
  EXPECT_EQ(CommandFile::Load("", file), CommandFile::Status::kCannotOpen);
  const std::string binary = folder.File("binary.cmd");
  // The literal is split because the E would otherwise be read as another digit of the hex escape;
  // the length 9 keeps the two zero bytes.
  std::ofstream(binary, std::ios::binary) << std::string(
      "\x7F"
      "ELF\x02\x01\x01\0\0",
      9);
  EXPECT_EQ(CommandFile::Load(binary, file), CommandFile::Status::kNotText);
  EXPECT_EQ(CommandFile::Problem(CommandFile::Status::kNotText, binary), "Batch file is not a text file: " + binary);
  EXPECT_EQ(CommandFile::Problem(CommandFile::Status::kCannotOpen, binary), "Batch file could not be opened");
  const std::string text = folder.File("run.cmd");
  std::ofstream(text, std::ios::binary) << "CLEAR;\nBREAK;";
  ASSERT_EQ(CommandFile::Load(text, file), CommandFile::Status::kRead);
  EXPECT_EQ(file.Text(), "CLEAR;BREAK;");
}
