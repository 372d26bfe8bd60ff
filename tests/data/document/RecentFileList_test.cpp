/*
 * Checks that a list of recent files stays at nine entries, newest first, and survives being saved
 * to and loaded from a host's profile strings.
 */
#include "data/document/RecentFileList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FakeHost.h"

TEST(RecentFileList, KeepsNineNewestFirstWithoutDuplicatesAcrossRestarts) {
  FakeHost host;
  RecentFileList list;
  for (int i = 1; i <= 10; ++i) list.Add("/data/f" + std::to_string(i) + ".dat");
  // The tenth addition pushed f1 out, so adding f5 again only moves it to the front and f2 stays
  // last.
  list.Add("/data/f5.dat");
  ASSERT_EQ(list.Files().size(), 9u);
  EXPECT_EQ(list.Files().front(), "/data/f5.dat");
  EXPECT_EQ(list.Files()[1], "/data/f10.dat");
  EXPECT_EQ(list.Files().back(), "/data/f2.dat");
  list.Save(host);
  EXPECT_EQ(host.ProfileString("Recent File List", "File1"), "/data/f5.dat");

  RecentFileList next;
  next.Load(host);
  EXPECT_EQ(next.Files(), list.Files());

  next.Remove("/data/f10.dat");
  next.Save(host);
  RecentFileList third;
  third.Load(host);
  EXPECT_EQ(third.Files().size(), 8u);
  // Eight entries are left, so the ninth one written by the first save must not linger.
  EXPECT_EQ(host.ProfileString("Recent File List", "File9"), "");
}

TEST(RecentFileList, KeepsAbsolutePaths) {
  RecentFileList list;
  list.Add("/data//day1/../cells.dat");
  list.Add("cells.dat");
  // An empty name adds no entry.
  list.Add("");
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(list.Files(), (std::vector<std::string>{here + "/cells.dat", "/data/cells.dat"}));
  list.Add("/data/cells.dat");
  EXPECT_EQ(list.Files().size(), 2u) << "the same file under another spelling is one entry";
}
