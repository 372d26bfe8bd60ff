/*
 * Checks the machine's memory figures for plausibility, the comparison of a size with what is
 * available, and the wording of byte sizes.
 */
#include "base/SystemMemory.h"

#include <gtest/gtest.h>

TEST(SystemMemory, MachineHasSomeMemory) {
  const MemoryFigures memory = SystemMemory();
  EXPECT_GT(memory.totalBytes, 64u << 20);
  EXPECT_GT(memory.availableBytes, 0u);
  EXPECT_LE(memory.availableBytes, memory.totalBytes);
  EXPECT_TRUE(FitsInAvailableMemory(1u << 20));
  EXPECT_FALSE(FitsInAvailableMemory(std::uint64_t{1} << 62));
}

TEST(SystemMemory, FitsComparesWithWhatIsAvailable) {
  const MemoryFigures memory{8000, 4000};
  EXPECT_TRUE(FitsInAvailableMemory(4000, memory));
  EXPECT_FALSE(FitsInAvailableMemory(4001, memory));
  EXPECT_TRUE(FitsInAvailableMemory(std::uint64_t{1} << 62, MemoryFigures{}));  // unknown: not refused
}

TEST(SystemMemory, ByteSizesReadAsPeopleWriteThem) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  };
  // Units step by 1000 and the rounding comes before the choice of form: 99'949 becomes 100 kB,
  // not 99.9 kB, and 999'600'000 moves up to 1.0 GB instead of reading 1000 MB.
  for (const Case& c : {Case{0, "0 bytes"}, Case{999, "999 bytes"}, Case{1000, "1.0 kB"}, Case{1500, "1.5 kB"},
                        Case{9'949, "9.9 kB"}, Case{99'949, "100 kB"}, Case{8'589'934'588, "8.6 GB"},
                        Case{16'000'000'000, "16 GB"}, Case{512'000'000'000, "512 GB"}, Case{999'600'000, "1.0 GB"}})
    EXPECT_EQ(ByteSizeText(c.bytes), c.text) << c.bytes;
}
