/*
 * These tests pin two stored settings, the window placement as a binary record and the pane sizes
 * as a line of text. Both are checked the same way: a known value is encoded, compared with its
 * exact stored form and decoded again, then altered copies must be refused, and a fake host stands
 * in for the profile. A further test covers the correction of a placement that lies off the given
 * screens, which works on plain rectangles and needs no real window.
 */
#include "app/shell/WindowPlacement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FakeHost.h"
#include "app/shell/PaneSizes.h"

namespace {

// The fields not set here keep their defaults, which is why the record shows -1 for the minimised
// position.
WindowPlacement Sample() {
  WindowPlacement placement;
  placement.showCommand = WindowPlacement::kShowMaximized;
  placement.normal = {100, 80, 900, 680};
  return placement;
}

// The record is taken by value, so the caller's good record stays intact for the next case. Bytes
// go in lowest first, and the cast to unsigned gives negative values their two's complement
// pattern: -1 becomes ff ff ff ff. The record must reach at least to offset + 3.
std::vector<std::uint8_t> WithInt(std::vector<std::uint8_t> record, int offset, std::int32_t value) {
  for (int i = 0; i < 4; ++i)
    record[offset + i] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xff);
  return record;
}

}  // namespace

TEST(WindowPlacement, RecordIs44LittleEndianBytesAndReadsBack) {
  const auto record = Sample().Encode();
  ASSERT_EQ(record.size(), 44u);
  EXPECT_EQ(std::vector<std::uint8_t>(record.begin(), record.begin() + 4), (std::vector<std::uint8_t>{44, 0, 0, 0}));
  EXPECT_EQ(record[8], 3);  // show command
  EXPECT_EQ(std::vector<std::uint8_t>(record.begin() + 12, record.begin() + 16),
            (std::vector<std::uint8_t>{0xff, 0xff, 0xff, 0xff}));  // minimised x = -1
  EXPECT_EQ(record[28], 100);                                      // normal left
  const auto decoded = WindowPlacement::Decode(record);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->showCommand, WindowPlacement::kShowMaximized);
  EXPECT_EQ(decoded->normal, (PlacementRect{100, 80, 900, 680}));

  FakeHost host;
  Sample().WriteToProfile(host);
  EXPECT_EQ(host.ProfileBinary("MainFrame", "WP"), record);
  ASSERT_TRUE(WindowPlacement::ReadFromProfile(host).has_value());
}

TEST(WindowPlacement, DamagedRecordsAreRejected) {
  const auto good = Sample().Encode();
  // The first three entries have a wrong size. The others keep 44 bytes, so only the check of a
  // field's content can refuse them.
  const std::vector<std::vector<std::uint8_t>> damaged = {
      {},
      std::vector<std::uint8_t>(good.begin(), good.end() - 1),
      [&] {
        auto r = good;
        r.push_back(0);
        return r;
      }(),
      WithInt(good, 0, 40),  // length field
      WithInt(good, 8, 12),  // show command
      WithInt(good, 8, -1),
      WithInt(good, 36, 100),       // right == left: empty
      WithInt(good, 40, 10),        // bottom above top
      WithInt(good, 28, -2000000),  // absurd coordinate
      std::vector<std::uint8_t>(44, 0xff),
  };
  for (std::size_t i = 0; i < damaged.size(); ++i)
    EXPECT_FALSE(WindowPlacement::Decode(damaged[i]).has_value()) << "case " << i;
  FakeHost host;
  EXPECT_FALSE(WindowPlacement::ReadFromProfile(host).has_value());
}

TEST(WindowPlacement, OffScreenPlacementsAreMovedOntoTheFirstScreen) {
  const std::vector<PlacementRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
  struct Case {
    PlacementRect stored;
    bool moved;
    PlacementRect expected;
  };
  // A rectangle that has to move keeps its size and goes to the nearest edge of the first screen.
  // The 800 x 600 one at 5000,4000 ends at 1920,1080 and so starts at 1120,480. An axis that
  // already fits stays: the last case keeps its top at 50.
  const std::vector<Case> cases = {
      {{100, 100, 900, 700}, false, {100, 100, 900, 700}},
      {{2000, 100, 2800, 700}, false, {2000, 100, 2800, 700}},    // on the second screen
      {{1900, 100, 2700, 700}, false, {1900, 100, 2700, 700}},    // across both
      {{5000, 4000, 5800, 4600}, true, {1120, 480, 1920, 1080}},  // far right and below
      {{-900, -700, -100, -100}, true, {0, 0, 800, 600}},         // far left and above
      {{1890, 100, 2690, 700}, false, {1890, 100, 2690, 700}},
      {{-790, 100, 10, 700}, true, {0, 100, 800, 700}},                         // only 10 pixels visible
      {{-10000, -10000, 10000, 10000}, false, {-10000, -10000, 10000, 10000}},  // covers everything
      {{3190, 50, 3990, 650}, true, {1120, 50, 1920, 650}},
  };
  for (const auto& c : cases) {
    WindowPlacement placement;
    placement.normal = c.stored;
    EXPECT_EQ(placement.MoveOntoScreens(screens), c.moved) << c.stored.left << "," << c.stored.top;
    EXPECT_EQ(placement.normal, c.expected) << c.stored.left << "," << c.stored.top;
  }
  // At 4000 x 3000 this is larger than the screen, so moving is not enough and it shrinks to the
  // screen's size.
  WindowPlacement huge;
  huge.normal = {5000, 5000, 9000, 8000};
  EXPECT_TRUE(huge.MoveOntoScreens({{0, 0, 1024, 768}}));
  EXPECT_EQ(huge.normal, (PlacementRect{0, 0, 1024, 768}));
  EXPECT_FALSE(huge.MoveOntoScreens({}));
}

TEST(PaneSizes, TextReadsBackAndDamagedTextsAreRefused) {
  PaneSizes sizes;
  sizes.columns = {345, 676};
  sizes.left = {450, 0};  // a pane dragged shut stays shut
  sizes.right = {560, 50};
  EXPECT_EQ(sizes.Encode(), "345,676;450,0;560,50");
  EXPECT_EQ(PaneSizes::Decode(sizes.Encode()), sizes);
  // Zero is allowed for the second number of a pair but not for the first of left, and the
  // twenty-digit number fits no 64-bit integer.
  for (const char* damaged : {"", "345,676;450,0", "345,676;450,0;560,50;", "345,676;450;560,50", "a,1;1,1;1,1",
                              "-5,676;450,0;560,50", "345,676;0,0;560,50", "345,676;450,0;560,100001",
                              "345,676;450,0;560,99999999999999999999", " 345,676;450,0;560,50"}) {
    EXPECT_FALSE(PaneSizes::Decode(damaged).has_value()) << damaged;
  }
  FakeHost host;
  EXPECT_FALSE(PaneSizes::ReadFromProfile(host).has_value());
  sizes.WriteToProfile(host);
  EXPECT_EQ(host.ProfileString("MainFrame", "PaneSizes"), "345,676;450,0;560,50");
  EXPECT_EQ(PaneSizes::ReadFromProfile(host), sizes);
}
