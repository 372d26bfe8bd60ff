/*
 * Checks how a chosen data file path is split, shown, numbered and remembered, and how a byte
 * count is worded for the user. Two tests walk tables of input and expected text. The profile test
 * passes the folder from one path object to another through the same host, so the two share
 * nothing else.
 */
#include "data/document/DataFilePath.h"

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "data/document/DataDocument.h"

// Only digits right before the extension are counted up. Leading zeros stay and a carry adds a
// digit, so 009 becomes 0010, and the long run of nines gains a digit although it is too big for a
// 64-bit integer. A dot in a folder name starts no extension.
TEST(DataFilePath, NextFileNameContinuesTheNumbering) {
  const struct {
    const char* name;
    const char* next;
  } cases[] = {
      {"data.dat", "data-1.dat"},
      {"data-1.dat", "data-2.dat"},
      {"cell9.dat", "cell10.dat"},
      {"cell009.dat", "cell0010.dat"},
      {"cell000.dat", "cell001.dat"},
      {"data", "data-1"},
      {"run.v2/cell", "run.v2/cell-1"},
      {"a\\b.c\\cell7", "a\\b.c\\cell8"},
      {"x99999999999999999999.dat", "x100000000000000000000.dat"},
  };
  for (const auto& c : cases) EXPECT_EQ(DataFilePath::NextFileName(c.name), c.next) << c.name;
}

TEST(DataFilePath, ChosenPathGivesFolderNameAndTitle) {
  DataFilePath path;
  EXPECT_EQ(path.FileName(), "data.dat");
  EXPECT_EQ(path.Directory(), "");

  path.SetFromChosenPath("/home/lab/2026/cell3.dat");
  EXPECT_EQ(path.Directory(), "/home/lab/2026");
  EXPECT_EQ(path.FileName(), "cell3.dat");
  EXPECT_EQ(path.FullPath(), "/home/lab/2026/cell3.dat");
  EXPECT_EQ(path.WindowTitle(), "Quarbel - /home/lab/2026/cell3.dat");
  EXPECT_EQ(path.InitialPathFor("cell4.dat"), "/home/lab/2026/cell4.dat");

  // A separator at position 0 leaves the folder empty; the full path still names the same file.
  path.SetFromChosenPath("/cell.dat");
  EXPECT_EQ(path.Directory(), "");
  EXPECT_EQ(path.FullPath(), "/cell.dat");
  EXPECT_EQ(path.InitialPathFor("cell.dat"), "cell.dat");
}

TEST(DataFilePath, FolderLivesInTheProfile) {
  FakeHost host;
  DataFilePath path;
  path.ReadDirectoryFromProfile(host);
  EXPECT_EQ(path.Directory(), "");
  path.SetFromChosenPath("/srv/rec/a.dat");
  path.WriteDirectoryToProfile(host);
  EXPECT_EQ(host.ProfileString("DataFileNameSection", "DataFileNameItem"), "/srv/rec");
  // A second object, so the folder can only have come from the profile.
  DataFilePath later;
  later.ReadDirectoryFromProfile(host);
  EXPECT_EQ(later.Directory(), "/srv/rec");
}

// Both limits are tested from each side: 10240 is still given in bytes and 10241 as 10 kB; 1048576
// is still 1024 kB, while 1049600, which is 1025 times 1024, is given in megabytes. Whole
// megabytes keep their decimal point.
TEST(DataSizeLine, BytesKilobytesMegabytes) {
  const struct {
    std::int64_t bytes;
    const char* line;
  } cases[] = {
      {0, "Data : 0 Bytes"},       {10240, "Data : 10240 Bytes"}, {10241, "Data : 10 kB"},
      {1048576, "Data : 1024 kB"}, {1049600, "Data : 1. MB"},     {1572864, "Data : 1.5 MB"},
      {52428800, "Data : 50. MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(DataDocument::DataSizeLine(c.bytes), c.line) << c.bytes;
}
