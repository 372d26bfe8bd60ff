/*
 * Drives the data tree through a tree control kept in memory and a host with scripted answers, and
 * checks item texts, selection, deletions, menus and the calls to the viewer. A test puts series
 * into the document, calls UpdateTree to bring the control up to date, selects an item by its
 * child indices and then issues a command; answers to prompts are queued before the command that
 * asks. The control counts inserted items and full clears, which tells an added item from a
 * rebuilt tree. The last test runs the same parts beside a recording on another thread.
 */
#include "data/document/DataTreeCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../DataFixtures.h"
#include "FakeHost.h"
#include "MemoryTreeControl.h"
#include "PulsedSeriesRig.h"
#include "data/document/DataDocument.h"
#include "data/document/StoredDataViewer.h"
#include "settings/SettingsSets.h"

namespace {

using Kind = FileCommands::TreeSelection::Kind;
using Menu = DataTreeCore::PopupMenu;
using Running = AcquisitionGuard::Running;

// Turns viewer calls into lines of text, so one vector holds their kind, indices and order. The
// indices count from 0, while item texts count from 1: "sweep 0/1" is the item "sweep 2" of
// "Series 1".
struct RecordingViewer : StoredDataViewer {
  void ShowStoredSeries(int seriesIndex) override { shown.push_back("series " + std::to_string(seriesIndex)); }
  void ShowStoredSweep(int seriesIndex, int sweepIndex) override {
    shown.push_back("sweep " + std::to_string(seriesIndex) + "/" + std::to_string(sweepIndex));
  }
  void PrepareForSeries(int seriesIndex) override { shown.push_back("prepare " + std::to_string(seriesIndex)); }
  std::vector<std::string> shown;
};

// The host type is a parameter because the fixture needs a FakeHost and the threaded test a
// SteppedHost. Members are built in the order of declaration and are handed the ones above them,
// so host, settings, document, files, control and tree must keep this order.
template <typename Host>
struct TreeParts {
  TreeParts() {
    // Without this link SelectItem would change the control only and the viewer would hear of no
    // click. The function holds the address of this object, so a TreeParts must stay where it was
    // built.
    control.onSelectionChanged = [this] { tree.SelectionChanged(); };
    tree.SetViewer(&viewer);
  }

  Host host;
  SettingsSets settings{host};
  DataDocument document{host, settings};
  FileCommands files{document};
  MemoryTreeControl control;
  DataTreeCore tree{document, files, control};
  RecordingViewer viewer;
};

class DataTreeTest : public ::testing::Test, public TreeParts<FakeHost> {
 protected:
  // A series of the current data file with the given sweeps, as a recording appends it.
  QrSeries* Append(int sweeps, const std::string& comment = {}) {
    // The slot is the document's own pointer, so a file made here becomes its current one. Neither
    // the tree nor the document's byte count follows by itself: a test calls UpdateTree, and
    // SetDataBytes where the size matters.
    std::unique_ptr<DataFile>& file = document.CurrentSlot();
    if (!file) file = std::make_unique<DataFile>();
    QrSeries* series = file->AddSeries(MakeSeries(1, sweeps, 8, false, true));
    series->comment = comment;
    return series;
  }
  std::vector<std::string> SeriesTexts() const { return control.ChildTexts(control.Root()); }
  std::vector<std::string> SweepTexts(int series) const { return control.ChildTexts(control.ItemAt({series})); }
  // The path lists child indices from the root down: {} is the root, {1} the second series and {1,
  // 2} the third sweep of that series.
  void Select(std::initializer_list<int> path) { control.SelectItem(control.ItemAt(path)); }
};

TEST_F(DataTreeTest, RootStandsAloneUntilThereIsADataFile) {
  tree.UpdateTree(false);
  EXPECT_EQ(document.Current(), nullptr);
  EXPECT_EQ(control.ItemCount(), 1);
  EXPECT_EQ(control.At(control.Root()).text, "Root");
  EXPECT_EQ(control.At(control.Root()).icon, DataTreeCore::kRootIcon);
  // Still no data file, so this update must find the root in place and not clear the control
  // again.
  tree.UpdateTree(false);
  EXPECT_EQ(control.deleteAllCalls, 1);

  // An empty data file also makes the tree start afresh: the file gets the root item's handle and
  // a mark that it is shown, and later updates for the same file only add to it.
  document.CurrentSlot() = std::make_unique<DataFile>();
  tree.UpdateTree(false);
  EXPECT_EQ(control.deleteAllCalls, 2);
  EXPECT_EQ(control.ItemCount(), 1);
  EXPECT_EQ(document.Current()->shownInTree, 1);
  EXPECT_EQ(document.Current()->treeItem, control.Root());
}

TEST_F(DataTreeTest, RecordingAddsItemsWithoutRebuildingTheTree) {
  document.CurrentSlot() = std::make_unique<DataFile>();
  tree.UpdateTree(false);
  QrSeries* series = Append(1);
  tree.UpdateTree(false);
  EXPECT_TRUE(control.At(control.Root()).expanded);
  for (int s = 1; s < 3; ++s) {
    series->AddSweep(MakeSweep(1, 8, false, s));
    tree.UpdateTree(false);
  }
  EXPECT_EQ(control.deleteAllCalls, 1);
  // One root, one series and three sweeps, inserted over four updates. A rebuild would raise this
  // number even if the final texts came out the same.
  EXPECT_EQ(control.insertedItems, 1 + 1 + 3);
  EXPECT_EQ(SeriesTexts(), std::vector<std::string>{"Series 1 - IV"});
  EXPECT_EQ(SweepTexts(0), (std::vector<std::string>{"sweep 1 ", "sweep 2 ", "sweep 3 "}));
  EXPECT_EQ(control.At(control.ItemAt({0})).icon, DataTreeCore::kSeriesIcon);
  EXPECT_EQ(control.At(control.ItemAt({0, 2})).icon, DataTreeCore::kSweepIcon);

  // Nothing new: nothing inserted; a series with a comment and a sweep with a label show them.
  const int inserted = control.insertedItems;
  tree.UpdateTree(false);
  EXPECT_EQ(control.insertedItems, inserted);
  QrSeries* second = Append(2, "washed");
  second->SweepAt(1)->label = "after drug; ";
  tree.UpdateTree(false);
  EXPECT_EQ(SeriesTexts(), (std::vector<std::string>{"Series 1 - IV", "Series 2 - IV: washed"}));
  EXPECT_EQ(SweepTexts(1), (std::vector<std::string>{"sweep 1 ", "sweep 2 after drug; "}));
  EXPECT_EQ(control.deleteAllCalls, 1);
}

TEST_F(DataTreeTest, AnotherDataFileIsShownFromScratch) {
  Append(2);
  tree.UpdateTree(false);
  document.CurrentSlot() = std::make_unique<DataFile>();
  document.Current()->AddSeries(MakeSeries(1, 3, 8, false, false));
  tree.DataFileChanged();
  EXPECT_EQ(control.deleteAllCalls, 2);
  // A series made with false as the last argument has no name after the dash; with true, as in
  // Append, it reads IV.
  EXPECT_EQ(SeriesTexts(), std::vector<std::string>{"Series 1 - "});
  EXPECT_EQ(SweepTexts(0).size(), 3u);

  // A data file shown again from scratch (its root mark cleared) gets all its items again.
  document.Current()->shownInTree = 0;
  tree.UpdateTree(false);
  EXPECT_EQ(control.deleteAllCalls, 3);
  EXPECT_EQ(SweepTexts(0).size(), 3u);
}

TEST_F(DataTreeTest, SelectionTellsWhatTheItemStandsFor) {
  Append(2);
  Append(3);
  tree.UpdateTree(false);
  // Having nothing selected is no error: the alerts are still empty after the loop below.
  EXPECT_FALSE(tree.GetSelectedItem());
  struct Case {
    std::initializer_list<int> path;
    Kind kind;
    int series;
    int sweep;
  };
  // An index that does not apply is -1, but the root reports series 0, so the kind has to be
  // looked at before the indices are used.
  for (const Case& c : {Case{{}, Kind::kRoot, 0, -1}, Case{{1}, Kind::kSeries, 1, -1}, Case{{1, 2}, Kind::kSweep, 1, 2},
                        Case{{0, 1}, Kind::kSweep, 0, 1}}) {
    Select(c.path);
    const auto selection = tree.GetSelectedItem();
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->kind, c.kind);
    EXPECT_EQ(selection->seriesIndex, c.series);
    EXPECT_EQ(selection->sweepIndex, c.sweep);
  }
  EXPECT_TRUE(host.Alerts().empty());

  // Items whose data went another way than through the tree.
  Select({1, 2});
  // The document loses the sweep while its item stays in the control, so the selection points to
  // data that are gone.
  document.Current()->SeriesAt(1)->RemoveSweepAt(2);
  EXPECT_FALSE(tree.GetSelectedItem());
  Select({0});
  // The other series now stands at index 0, yet the item is refused: an item belongs to its own
  // series and not to whatever has moved to its position.
  document.Current()->RemoveSeriesAt(0);
  EXPECT_FALSE(tree.GetSelectedItem());
  EXPECT_EQ(host.Alerts(),
            (std::vector<std::string>{"error in get item: sweep not found", "error in get item: series not found"}));
}

TEST_F(DataTreeTest, ClickShowsASweepAtOnceAndASeriesOnlyWhenAskedFor) {
  Append(2);
  tree.UpdateTree(false);
  Select({0, 1});
  // Selecting the series or the root adds nothing to the viewer's list; a whole series is drawn
  // only on Return.
  Select({0});
  Select({});
  EXPECT_EQ(viewer.shown, std::vector<std::string>{"sweep 0/1"});
  tree.ReturnPressed();  // the root: expanded, nothing drawn
  EXPECT_TRUE(control.At(control.Root()).expanded);
  Select({0});
  tree.ReturnPressed();
  Select({0, 0});
  tree.ItemExpanded();
  // The last two entries are the same sweep shown twice, once by the click on it and once by
  // ItemExpanded.
  EXPECT_EQ(viewer.shown, (std::vector<std::string>{"sweep 0/1", "series 0", "sweep 0/0", "sweep 0/0"}));
}

TEST_F(DataTreeTest, DeletingASeriesRenumbersTheOthersAndSelectsThePreviousOne) {
  for (const char* comment : {"a", "b", "c", "d"}) Append(2, comment);
  // Append leaves the document's byte count alone, so it is set here; otherwise the size reported
  // after the delete would not fit the data.
  document.SetDataBytes(document.Current()->DataBytes());
  tree.UpdateTree(false);
  Select({1});
  // Deleting a series asks through a choice box in which 0 is Yes and 1 is No, unlike the
  // yes-or-no question for a sweep.
  host.AnswerChoice(0);
  tree.DeleteSelected();
  ASSERT_EQ(document.Current()->SeriesCount(), 3);
  EXPECT_EQ(SeriesTexts(), (std::vector<std::string>{"Series 1 - IV: a", "Series 2 - IV: c", "Series 3 - IV: d"}));
  EXPECT_EQ(control.SelectedItem(), control.ItemAt({0}));
  EXPECT_EQ(control.focusCalls, 1);
  EXPECT_EQ(host.ChoiceRequests().at(0).text, "Really delete series 2\nWhich has 2 entries?");
  // The four equal series held 128 bytes, so 32 go with the deleted one.
  EXPECT_TRUE(host.HasReport(FakeHost::ReportKind::Line, "Data : 96 Bytes"));
}

TEST_F(DataTreeTest, DeletingASweepKeepsTheNumbersOfTheOthersUntilRenamed) {
  Append(5);
  tree.UpdateTree(false);
  Select({0, 1});
  // Selecting the sweep has already shown it. With the list cleared, what is found later is only
  // the drawing caused by the delete, when the sweep before it gets the selection.
  viewer.shown.clear();
  host.AnswerYes();
  tree.DeleteSelected();
  EXPECT_EQ(document.Current()->SeriesAt(0)->SweepCount(), 4);
  // Unlike series, the remaining sweeps keep their old numbers in the tree after a delete, so 2 is
  // simply missing.
  EXPECT_EQ(SweepTexts(0), (std::vector<std::string>{"sweep 1 ", "sweep 3 ", "sweep 4 ", "sweep 5 "}));
  EXPECT_EQ(control.SelectedItem(), control.ItemAt({0, 0}));
  EXPECT_EQ(viewer.shown, std::vector<std::string>{"sweep 0/0"});

  Select({0, 1});
  host.AnswerText("late");
  tree.EditEntryName();
  // A rename writes the item's text anew from its present position: the item that read "sweep 3"
  // is at index 1 and becomes "sweep 2 late". Its neighbours are not touched.
  EXPECT_EQ(SweepTexts(0), (std::vector<std::string>{"sweep 1 ", "sweep 2 late", "sweep 4 ", "sweep 5 "}));
  EXPECT_EQ(document.Current()->SeriesAt(0)->SweepAt(1)->label, "late");
}

TEST_F(DataTreeTest, DeletingTheOnlySweepOfTheLastSeriesRemovesTheSeries) {
  Append(2, "a");
  Append(2, "b");
  Append(1, "c");
  tree.UpdateTree(false);
  Select({2, 0});
  host.AnswerYes();
  tree.DeleteSelected();
  EXPECT_EQ(document.Current()->SeriesCount(), 2);
  EXPECT_EQ(SeriesTexts(), (std::vector<std::string>{"Series 1 - IV: a", "Series 2 - IV: b"}));
  // The series goes with its only sweep, so no sweep is left beside it to select and the selection
  // falls on the series before.
  EXPECT_EQ(control.SelectedItem(), control.ItemAt({1}));
  // The root, two series and their four sweeps.
  EXPECT_EQ(control.ItemCount(), 1 + 2 + 4);
}

TEST_F(DataTreeTest, DeletingAllDataStartsAgainWithANewRoot) {
  Append(2);
  Append(2);
  tree.UpdateTree(false);
  Select({});
  // With two series the deletion asks twice, so two answers have to be waiting.
  host.AnswerYes(2);
  tree.DeleteSelected();
  EXPECT_EQ(document.Current(), nullptr);
  EXPECT_EQ(control.ItemCount(), 1);
  EXPECT_TRUE(host.HasReport(FakeHost::ReportKind::Confirm, "Again: really delete all data?"));

  // Declined: nothing happens to the tree.
  Append(1);
  tree.UpdateTree(false);
  Select({0, 0});
  host.AnswerNo();
  tree.DeleteSelected();
  // The root, one series and its sweep, as before the declined question.
  EXPECT_EQ(control.ItemCount(), 3);
}

TEST_F(DataTreeTest, RightClickOffersTheMenuOfTheSelectionNotOfTheMouse) {
  Append(2);
  tree.UpdateTree(false);
  EXPECT_EQ(tree.RightClicked(), Menu::kTree);  // nothing selected
  Select({});
  EXPECT_EQ(tree.RightClicked(), Menu::kRoot);
  Select({0, 1});
  EXPECT_EQ(tree.RightClicked(), Menu::kTree);

  Running running = Running::kRecording;
  int stopped = 0;
  // The first function tells the guard what is running and the second stops a seal test. Both
  // refer to the local variables, so a later change of running is seen without setting a new
  // guard.
  tree.SetGuard(AcquisitionGuard([&running] { return running; }, [&stopped] { ++stopped; }));
  viewer.shown.clear();
  // During a recording there is no menu even though a sweep is selected. A seal test does not
  // block it: it is stopped and the menu comes.
  EXPECT_EQ(tree.RightClicked(), Menu::kNone);
  running = Running::kSealTest;
  EXPECT_EQ(tree.RightClicked(), Menu::kTree);
  EXPECT_EQ(stopped, 1);

  settings.Current().noTreePopupMenu = 1;
  EXPECT_EQ(tree.RightClicked(), Menu::kNone);
  EXPECT_EQ(viewer.shown, std::vector<std::string>{"sweep 0/1"});
}

TEST_F(DataTreeTest, EntryNameAndCommentOfASeries) {
  Append(2, "old");
  tree.UpdateTree(false);
  Select({0});
  host.AnswerText("new");
  tree.EditEntryName();
  EXPECT_EQ(document.Current()->SeriesAt(0)->comment, "new");
  EXPECT_EQ(SeriesTexts(), std::vector<std::string>{"Series 1 - IV: new"});
  EXPECT_TRUE(document.DataModified());
  EXPECT_EQ(host.Reports().back().caption, "old");  // the prompt was pre-filled
  EXPECT_EQ(host.Reports().back().text, "Label");

  // The comment of a sweep's series; the item keeps its text until the series are relabelled.
  Select({0, 1});
  host.AnswerText("third");
  tree.EditComment();
  EXPECT_EQ(document.Current()->SeriesAt(0)->comment, "third");
  EXPECT_EQ(SeriesTexts(), std::vector<std::string>{"Series 1 - IV: new"});
  // With true the update also rewrites the texts of series items already there, which brings a
  // comment changed through a sweep into the tree.
  tree.UpdateTree(true);
  EXPECT_EQ(SeriesTexts(), std::vector<std::string>{"Series 1 - IV: third"});

  // Cancelled prompts and the root's entry name change nothing.
  host.CancelTextPrompt();
  tree.EditComment();
  Select({});
  tree.EditEntryName();
  EXPECT_EQ(document.Current()->SeriesAt(0)->comment, "third");
}

TEST_F(DataTreeTest, CopyPulseProtocolReplacesTheCopiedOne) {
  QrSeries* series = Append(2);
  series->stimulation->name = "Ramp";
  tree.UpdateTree(false);
  auto copied = std::make_unique<QrStimulation>();
  copied->name = "before";
  // The tree gets the address of this pointer and replaces what it owns. With the root selected
  // there is no protocol to copy, and the earlier one has to stay.
  tree.SetCopiedProtocolSlot(&copied);
  Select({});
  tree.CopyPulseProtocol();
  EXPECT_EQ(copied->name, "before");
  Select({0, 1});
  tree.CopyPulseProtocol();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->name, "Ramp");
  // The slot must own a copy and not the series' object, because it deletes what it holds.
  EXPECT_NE(copied.get(), series->stimulation.get());
}

TEST_F(DataTreeTest, ControlThatLostItsItemsIsReported) {
  QrSeries* series = Append(1);
  tree.UpdateTree(false);
  // The item is taken out of the control without the tree's knowledge. The next sweep then has no
  // series item to go under, and after the full clear below even the root is missing; each case
  // gives its own message.
  control.RemoveItem(control.ItemAt({0}));
  series->AddSweep(MakeSweep(1, 8, false, 1));
  tree.UpdateTree(false);
  control.DeleteAllItems();
  tree.UpdateTree(false);
  EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::Sorry),
            (std::vector<std::string>{"bad series item", "BIG ERROR IN Tree:UpdateTree: No root"}));
}

// A recording thread appends series and sweeps while the tree is brought up to date and asked for its selection
// on another thread, as on the user-interface thread whenever it gets to it; the threaded test stage runs this
// under ThreadSanitizer, which sees the data lock order every access.
TEST(DataTreeRecordingTest, TreeGrowsWhileTheSeriesIsRecorded) {
  TreeParts<SteppedHost> parts;
  RecordingFrame frame;
  SettingsRecord& settings = parts.settings.Current();
  // Storing has to be on for the sweeps to go into the document's current file, which is the one
  // the tree shows.
  settings.storeOnFile = 1;
  RecordingRig rig{parts.host, [&settings] { return &settings; }, &frame};
  DataDocument& document = parts.document;
  // The recording writes straight into the document's slots and byte counter, so it is given the
  // document's own lock, the one the tree must share.
  rig.ConnectDataFiles(document.CurrentSlot(), document.UnsavedSlot(), &document.DataByteCounter(),
                       &document.DataLock());
  PulsedSeriesControl& control = rig.Pulsed();
  parts.host.SetDelivery(FakeHost::Delivery::Queued);
  std::atomic<int> repaints{0};
  parts.host.SetMessageHandler([&repaints](int id, std::intptr_t) {
    if (id == kMsgRepaintTree) ++repaints;
  });
  rig.Stimulation().list = MakeSequence("Steps", {{-80, 2}, {0, 3}}, 6);
  // The file and its root item exist before the second thread starts, so the updates beside the
  // recording only add items and the control is cleared once in all.
  document.CurrentSlot() = std::make_unique<DataFile>();
  parts.tree.UpdateTree(false);

  std::atomic<bool> recorded{false};
  std::atomic<int> updates{0};
  // While this thread runs, it alone uses the tree and the control. The main thread touches them
  // again only after the join, so the data they share with the recording are what the lock has to
  // cover.
  std::thread userInterface([&] {
    while (!recorded) {
      parts.tree.UpdateTree(false);
      parts.control.SelectItem(parts.control.ItemAt({0, 0}));
      parts.tree.GetSelectedItem();
      ++updates;
      std::this_thread::yield();
    }
  });
  ASSERT_TRUE(control.StartSeries(rig.Stimulation().list.get()));
  // The result is kept and checked only after the thread has been joined and the recording shut
  // down, since a failed ASSERT would leave the test before that.
  const bool ended = StepUntilSeriesEnds(parts.host, control, 60000.0);
  recorded = true;
  userInterface.join();
  parts.host.Release();
  control.Shutdown([&parts] { parts.host.PumpMessages(); });
  ASSERT_TRUE(ended);
  // Adds whatever was recorded after the last pass of the other thread.
  parts.tree.UpdateTree(false);

  // Without at least one pass of the loop the test would have shown nothing about updates beside a
  // recording.
  EXPECT_GT(updates, 0);
  EXPECT_EQ(repaints, 2);  // the new series, and its end
  ASSERT_EQ(document.Current()->SeriesCount(), 1);
  EXPECT_EQ(parts.control.ChildTexts(parts.control.Root()), std::vector<std::string>{"Series 1 - Steps"});
  EXPECT_EQ(parts.control.ChildCount(parts.control.ItemAt({0})), 6);
  EXPECT_EQ(parts.control.deleteAllCalls, 1);
  EXPECT_TRUE(parts.host.Alerts().empty());
}

}  // namespace
