/*
 * Checks the binary file layer: the byte layout of written fields, how the reader treats bad
 * lengths and the end of the file, and the replacement of a file on commit. The reader and writer
 * tests share a pattern: write through a FILE, close it so the bytes reach the disk, then reopen
 * it for reading. BinaryWriter and BinaryReader work on a stream that the test opens and closes
 * itself. The AtomicFileWriter tests look at the target after the writer has gone out of scope.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TempDir.h"
#include "base/AtomicFileWriter.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

namespace {
// Binary mode keeps line ends and other bytes untranslated. A file that cannot be opened reads as
// an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(BinaryIo, FieldsAreLittleEndianWithoutPadding) {
  TempDir dir;
  const auto path = dir.File("fields.bin");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  BinaryWriter writer(out);
  writer.WriteI32(0x01020304);
  writer.WriteI16(-2);
  writer.WriteString("ab");
  writer.WriteF64(1.0);
  ASSERT_TRUE(writer.ok());
  std::fclose(out);

  const std::string bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), 4u + 2u + 4u + 2u + 8u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(bytes.substr(4, 2), std::string("\xfe\xff", 2));
  // A string is a 4-byte length followed by its characters, without a terminator. The literal is
  // split because a and b are hex digits and would join the \x00 escape; the explicit size keeps
  // the zero bytes.
  EXPECT_EQ(bytes.substr(6, 6), std::string("\x02\x00\x00\x00"
                                            "ab",
                                            6));
  EXPECT_EQ(bytes.substr(12, 8), std::string("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8));

  std::FILE* in = std::fopen(path.c_str(), "rb");
  BinaryReader reader(in);
  EXPECT_EQ(reader.ReadI32(), 0x01020304);
  EXPECT_EQ(reader.ReadI16(), -2);
  EXPECT_EQ(reader.ReadString(), "ab");
  EXPECT_EQ(reader.ReadF64(), 1.0);
  EXPECT_TRUE(reader.ok());
  // Standing exactly at the end is not an error; the reader fails at the next read.
  EXPECT_TRUE(reader.AtEnd());
  reader.ReadI32();
  EXPECT_FALSE(reader.ok()) << "a read past the end fails the reader";
  std::fclose(in);
}

TEST(BinaryIo, StringLongerThanTheFileFailsWithoutAllocating) {
  TempDir dir;
  const auto path = dir.File("hostile.bin");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  BinaryWriter writer(out);
  // The length field claims 2147483647 characters, but two bytes follow.
  writer.WriteI32(0x7fffffff);
  writer.WriteBytes("xy", 2);
  std::fclose(out);

  std::FILE* in = std::fopen(path.c_str(), "rb");
  BinaryReader reader(in);
  EXPECT_EQ(reader.ReadString(), "");
  EXPECT_FALSE(reader.ok());
  std::fclose(in);
}

TEST(BinaryIo, NegativeOrZeroStringLengthReadsAsEmpty) {
  TempDir dir;
  const auto path = dir.File("empty.bin");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  BinaryWriter writer(out);
  // A length of -5 or 0 uses up its own four bytes and nothing more, so the third field still
  // reads as 7.
  writer.WriteI32(-5);
  writer.WriteI32(0);
  writer.WriteI32(7);
  std::fclose(out);

  std::FILE* in = std::fopen(path.c_str(), "rb");
  BinaryReader reader(in);
  EXPECT_EQ(reader.ReadString(), "");
  EXPECT_EQ(reader.ReadString(), "");
  EXPECT_TRUE(reader.ok());
  EXPECT_EQ(reader.ReadI32(), 7);
  std::fclose(in);
}

TEST(AtomicFileWriter, CommitReplacesTargetAndAbandonKeepsIt) {
  TempDir dir;
  const auto path = dir.File("target.dat");
  {
    AtomicFileWriter first(path);
    ASSERT_TRUE(first.IsOpen());
    std::fputs("old", first.Stream());
    ASSERT_TRUE(first.Commit());
  }
  EXPECT_EQ(ReadAll(path), "old");
  {
    // Leaving the scope without Commit drops the new content.
    AtomicFileWriter abandoned(path);
    std::fputs("half-written new content", abandoned.Stream());
  }
  EXPECT_EQ(ReadAll(path), "old") << "an uncommitted save must not touch the previous file";
  {
    AtomicFileWriter second(path);
    std::fputs("new", second.Stream());
    ASSERT_TRUE(second.Commit());
  }
  EXPECT_EQ(ReadAll(path), "new");
  int entries = 0;
  // Counts the folder's entries after two commits and one abandoned save, so a leftover from
  // either path would raise the number above 1.
  for (auto it = std::filesystem::directory_iterator(dir.Path()); it != std::filesystem::directory_iterator(); ++it)
    ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST(AtomicFileWriter, MissingFolderFailsAndReportsIt) {
  // The folder does not exist, so opening fails. Commit can still be called then and returns
  // false.
  AtomicFileWriter writer("/nonexistent-folder-for-quarbel/file.dat");
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_FALSE(writer.Commit());
  EXPECT_FALSE(writer.ErrorText().empty());
}
