/*
 * Checks where a recorded sweep goes and which file object receives it. Route chooses a
 * destination from the storing and keep flags and the current file; TargetFile turns a destination
 * into a file, creating it in one of two owning pointers when needed. Those pointers belong to the
 * caller and carry the state from one sweep to the next.
 */
#include "data/SweepRouting.h"

#include <gtest/gtest.h>

#include "data/DataFile.h"

using Destination = SweepRouting::Destination;

// Storing wins when the current file is writable or there is none yet. Otherwise keep sends the
// sweep to the unsaved file, and without keep it is dropped. A read-only file therefore acts as if
// storing were off.
TEST(SweepRouting, DestinationByStoringKeepAndReadOnly) {
  DataFile writable;
  DataFile readOnly;
  readOnly.readOnly = 1;
  const struct {
    bool storing;
    bool keep;
    const DataFile* current;
    Destination expected;
  } cases[] = {
      {false, false, &writable, Destination::kNotStored},  {false, true, &writable, Destination::kUnsavedFile},
      {true, false, &readOnly, Destination::kNotStored},   {true, true, &readOnly, Destination::kUnsavedFile},
      {true, false, &writable, Destination::kCurrentFile}, {true, true, nullptr, Destination::kCurrentFile},
      {false, true, nullptr, Destination::kUnsavedFile},
  };
  for (const auto& c : cases) {
    // A failure prints both flags and the file state, for example "10ro" for storing without keep
    // into a read-only file.
    EXPECT_EQ(SweepRouting::Route(c.storing, c.keep, c.current), c.expected) << c.storing << c.keep
                                                                             << (c.current == nullptr  ? "none"
                                                                                 : c.current->readOnly ? "ro"
                                                                                                       : "rw");
  }
}

TEST(SweepRouting, CurrentFileIsCreatedOnceUnsavedFileKeepsOnlyTheLastSeries) {
  std::unique_ptr<DataFile> current;
  std::unique_ptr<DataFile> unsaved;
  bool created = false;
  DataFile* first = SweepRouting::TargetFile(Destination::kCurrentFile, true, current, unsaved, 2, &created);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(created);
  EXPECT_EQ(first, current.get());
  // The second call finds the file already there, returns it although a new series begins, and
  // sets created back to false.
  EXPECT_EQ(SweepRouting::TargetFile(Destination::kCurrentFile, true, current, unsaved, 2, &created), first);
  EXPECT_FALSE(created);
  EXPECT_FALSE(unsaved);

  DataFile* kept = SweepRouting::TargetFile(Destination::kUnsavedFile, true, current, unsaved, 2);
  kept->AddSeries(std::make_unique<QrSeries>());
  EXPECT_EQ(SweepRouting::TargetFile(Destination::kUnsavedFile, false, current, unsaved, 2), kept)
      << "later sweeps of the series join it";
  // The pointer kept is not used after this call, because the file behind it may have been
  // replaced.
  DataFile* next = SweepRouting::TargetFile(Destination::kUnsavedFile, true, current, unsaved, 2);
  EXPECT_EQ(next->SeriesCount(), 0) << "a new series starts a fresh file";
  // Without a destination there is no file, and the current one remains as it was.
  EXPECT_EQ(SweepRouting::TargetFile(Destination::kNotStored, true, current, unsaved, 2), nullptr);
  EXPECT_EQ(current.get(), first);
}
