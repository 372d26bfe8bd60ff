/*
 * Drives a PgfEditor the way a user would: each test opens one on a store of sequences, queues the
 * user's answers in the host, calls the editor's actions and reads back sequences, texts and
 * reports. The actions change a working copy; CommitTo writes it to the store and the settings,
 * and Discard drops it. An answer must be queued before the action that asks for it, as an
 * unanswered question counts as no and an unanswered number prompt as cancelled. The internal
 * buffer and the PgfMemory live in the fixture, outside the editor.
 */
#include "stim/editor/PgfEditor.h"

#include <gtest/gtest.h>

#include <fstream>

#include "FakeHost.h"
#include "TempDir.h"
#include "settings/SettingsRecord.h"

namespace {

using Field = PgfEditor::Field;
using Row = PgfEditor::Row;
using Choice = PgfEditor::Choice;

constexpr double kHoldingMv = -80.0;

// A host that also remembers the values the integer prompts were opened with.
class PromptHost : public FakeHost {
 public:
  std::optional<int> PromptInteger(const std::string& prompt, int initialValue) override {
    // The value is noted before the answer is looked up, so a prompt that ends up cancelled is
    // recorded too.
    shownIntegers.push_back(initialValue);
    return FakeHost::PromptInteger(prompt, initialValue);
  }
  std::vector<int> shownIntegers;
};

std::unique_ptr<QrStimulation> Named(const std::string& name) {
  auto sequence = std::make_unique<QrStimulation>();
  sequence->name = name;
  return sequence;
}

// A store of sequences with the given names (the first is the default protocol renamed).
StimulationStore StoreOf(const std::vector<std::string>& names) {
  StimulationStore store;
  for (const std::string& name : names) {
    // Only the first sequence has segments, the three of the default protocol; the others start
    // empty. Tests that need points, columns or segments to copy therefore work on index 0.
    auto sequence = store.list ? Named(name) : QrStimulation::MakeDefault();
    sequence->name = name;
    ListAppend(store.list, std::move(sequence));
  }
  return store;
}

std::vector<std::string> Names(const PgfEditor& editor) {
  std::vector<std::string> names;
  for (const QrStimulation* s = editor.Working().list.get(); s != nullptr; s = s->Next()) names.push_back(s->name);
  return names;
}

class PgfEditorTest : public ::testing::Test {
 protected:
  // Many tests pass a temporary store, which works because the editor edits its own copy. A second
  // call replaces the first editor, and references obtained from that one must not be used
  // afterwards.
  PgfEditor& Open(const StimulationStore& store, int index = 0) {
    editor_ = std::make_unique<PgfEditor>(host_, store, index, kHoldingMv, PgfEditor::GapFreeFields{0.1, 1.0}, buffer_,
                                          memory_);
    return *editor_;
  }
  std::vector<std::string> Sorries() const { return host_.TextsOf(FakeHost::ReportKind::Sorry); }
  void WriteWave(const std::string& path, int points) {
    std::ofstream file(path);
    // The values run from -80 to -31 and start over every 50 points, well inside the range allowed
    // for a wave.
    for (int i = 0; i < points; ++i) file << -80 + i % 50 << "\n";
  }

  PromptHost host_;
  std::unique_ptr<QrStimulation> buffer_;
  PgfMemory memory_;
  // Declared last so that it is destroyed first: the editor refers to the host, the buffer and the
  // memory above, which have to outlive it.
  std::unique_ptr<PgfEditor> editor_;
};

}  // namespace

TEST_F(PgfEditorTest, EditsACopyThatOkPutsInPlaceAndCancelDrops) {
  StimulationStore store = StoreOf({"IV", "Ramp"});
  store.filePath = "/old/stim.pgf";
  PgfEditor& editor = Open(store, 7);  // beyond the list: the last sequence
  EXPECT_EQ(editor.CurrentIndex(), 1);
  EXPECT_EQ(editor.Title(), "/old/stim.pgf");
  editor.EnterField(Field::kNumberOfSweeps, "12");
  editor.EnterField(Field::kGapFreeSampleTime, "0.05");
  host_.AnswerText("Fresh");
  editor.NewSequence();
  // Until CommitTo the store still has the single sweep and the two sequences it started with.
  EXPECT_EQ(store.list->Next()->numberOfSweeps, 1);
  EXPECT_EQ(ListCount(store.list.get()), 2);

  SettingsRecord settings;
  editor.CommitTo(store, settings);
  EXPECT_EQ(ListCount(store.list.get()), 3);
  EXPECT_EQ(store.list->Next()->numberOfSweeps, 12);
  // The new sequence had become the current one, so its index goes into the store. Of the gap-free
  // values only the sample time was edited; the time window comes back as it was passed in.
  EXPECT_EQ(store.currentIndex, 2);
  EXPECT_EQ(settings.gapFreeSampleTimeMs, 0.05);
  EXPECT_EQ(settings.gapFreeTimeWindowS, 1.0);

  PgfEditor& cancelled = Open(store, 0);
  cancelled.DeleteSequence();  // unanswered: no
  host_.AnswerYes();
  cancelled.DeleteSequence();
  EXPECT_EQ(ListCount(cancelled.Working().list.get()), 2);
  // The confirmed deletion took place in the working list, so the store keeps its three sequences.
  cancelled.Discard();
  EXPECT_EQ(ListCount(store.list.get()), 3);
}

TEST_F(PgfEditorTest, OpensTheDefaultListWhenThereIsNone) {
  // A store without a list gets the default protocol, and index 3 is brought back into it. Three
  // segments of 10 ms at 0.1 ms make 300 points and 30 ms.
  PgfEditor& editor = Open(StimulationStore{}, 3);
  EXPECT_EQ(Names(editor), std::vector<std::string>{"IV"});
  EXPECT_EQ(editor.CurrentIndex(), 0);
  EXPECT_EQ(editor.MaxPointsText(), "300");
  EXPECT_EQ(editor.MaxTimeText(), "30");
}

TEST_F(PgfEditorTest, NamesThatAreNilEmptyOrPresentAreRefused) {
  PgfEditor& editor = Open(StoreOf({"IV"}));
  // A name is trimmed first and compared with NIL regardless of case; blanks alone leave no name.
  // The texts are compared exactly, and the one for a duplicate ends in a blank here but not in
  // CopySequence below.
  const struct {
    std::string answer;
    std::string sorry;
  } refused[] = {
      {"nil", "NIL is an inavlid name"},
      {" NiL ", "NIL is an inavlid name"},
      {"IV", "Name already present. "},
      {"   ", "A sequence needs a name"},
  };
  for (const auto& c : refused) {
    host_.ClearReports();
    host_.AnswerText(c.answer);
    editor.NewSequence();
    EXPECT_EQ(Sorries(), std::vector<std::string>{c.sorry}) << c.answer;
    EXPECT_EQ(Names(editor), std::vector<std::string>{"IV"});
  }
  host_.ClearReports();
  host_.AnswerText("IV");  // the copy keeps the name offered
  editor.CopySequence();
  EXPECT_EQ(Sorries(), std::vector<std::string>{"Name already present."});
  // Renaming follows the same rules: the two refused names leave IV in place, and the accepted one
  // loses the blanks around it.
  editor.EnterField(Field::kName, "NIL");
  editor.EnterField(Field::kName, "");
  EXPECT_EQ(Names(editor), std::vector<std::string>{"IV"});
  editor.EnterField(Field::kName, "  IV2 ");
  EXPECT_EQ(Names(editor), std::vector<std::string>{"IV2"});

  host_.AnswerText("  Steps ");
  editor.NewSequence();
  EXPECT_EQ(Names(editor), (std::vector<std::string>{"IV2", "Steps"}));
  EXPECT_EQ(editor.CurrentIndex(), 1);
  // A new sequence starts without segments, unlike the default protocol, and the drawing has to
  // cope with that.
  EXPECT_EQ(editor.Current()->NumberOfSegments(), 0);
  EXPECT_EQ(editor.Drawing().Text(), "0 POINTS");
}

TEST_F(PgfEditorTest, TheLastSequenceCannotBeDeletedAndDeletingTheLastMakesItsPredecessorCurrent) {
  PgfEditor& editor = Open(StoreOf({"IV"}));
  // No answer is queued, yet the refusal is reported, so it does not depend on the user's consent.
  editor.DeleteSequence();
  EXPECT_EQ(Sorries(), std::vector<std::string>{"can't delete last sequence"});
  EXPECT_EQ(ListCount(editor.Working().list.get()), 1);

  PgfEditor& several = Open(StoreOf({"a", "b", "c"}), 2);
  host_.ClearReports();
  host_.AnswerYes();
  several.DeleteSequence();
  EXPECT_EQ(host_.TextsOf(FakeHost::ReportKind::Confirm), std::vector<std::string>{"Really delete this sequence"});
  EXPECT_EQ(Names(several), (std::vector<std::string>{"a", "b"}));
  // Index 2 no longer exists after the deletion, so the current index has to step back to stay
  // within the list.
  EXPECT_EQ(several.CurrentIndex(), 1);
}

TEST_F(PgfEditorTest, MakeTrainRepeatsTheSegmentsInOrder) {
  StimulationStore store = StoreOf({"two"});
  QrStimulation& two = *store.list;
  // Dropping the third segment of the default protocol leaves two, which get different durations
  // so that their order in the train can be seen.
  ListRemoveAt(two.segments, 2);
  two.SegmentAt(0)->durationMs = 1.0;
  two.SegmentAt(1)->durationMs = 2.0;
  PgfEditor& editor = Open(store);
  host_.AnswerValue(-3);  // taken as its absolute value
  // The number is the total of copies, the original included: 3 * 2 = 6 segments. They last 3 * (1
  // + 2) = 9 ms, which is 90 points at 0.1 ms.
  editor.MakeTrain();
  const QrStimulation& train = *editor.Current();
  ASSERT_EQ(train.NumberOfSegments(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(train.SegmentAt(i)->durationMs, i % 2 == 0 ? 1.0 : 2.0) << i;
    EXPECT_EQ(train.SegmentAt(i)->owner, &train);
  }
  EXPECT_EQ(editor.MaxPointsText(), "90");

  // The train already has 6 segments, so the limit of 10000 applies to 2000 * 6. The refusal
  // leaves those 6 in place.
  host_.AnswerValue(2000);  // 12000 segments
  editor.MakeTrain();
  EXPECT_EQ(Sorries(),
            std::vector<std::string>{"A train of 2000 copies of 6 segments would have more than 10000 segments"});
  EXPECT_EQ(train.NumberOfSegments(), 6);
  editor.MakeTrain();  // cancelled
  // The prompt first offers 1 and then the last number entered, as 3 and not -3. Even the refused
  // 2000 is offered again.
  EXPECT_EQ(host_.shownIntegers, (std::vector<int>{1, 3, 2000}));
}

TEST_F(PgfEditorTest, AWaveOf500PointsAtATenthOfAMillisecondLasts50Ms) {
  TempDir dir;
  WriteWave(dir.File("wave.txt"), 500);
  PgfEditor& editor = Open(StoreOf({"IV"}));
  host_.AnswerFile(dir.File("wave.txt"));
  editor.ChooseClass(1, Choice::kWave);
  const QrStimSegment& wave = *editor.Current()->SegmentAt(1);
  EXPECT_TRUE(wave.IsWave());
  EXPECT_EQ(wave.WavePointCount(), 500);
  // The duration is derived from the data, 500 points * 0.1 ms, and the rows of the column are all
  // disabled for a wave.
  EXPECT_DOUBLE_EQ(wave.durationMs, 50.0);
  EXPECT_TRUE(host_.HasReport(FakeHost::ReportKind::NumberBox, "500"));
  EXPECT_EQ(host_.Reports().back().caption, "NPoints read");
  const auto column = editor.Columns()[1];
  EXPECT_EQ(column.choice, Choice::kWave);
  EXPECT_EQ(column.texts[1], "50");
  EXPECT_EQ(column.enabled, (std::array<bool, 6>{}));
  // The wave replaces the 100 points of the step between two segments of 100 points each: 100 +
  // 500 + 100.
  EXPECT_EQ(editor.MaxPointsText(), "700");

  // The duration follows the sample interval.
  editor.EnterField(Field::kSampleInterval, "0.2");
  EXPECT_DOUBLE_EQ(wave.durationMs, 100.0);
  // Choosing WAVE again keeps the points without asking for a file.
  editor.ChooseClass(1, Choice::kWave);
  EXPECT_EQ(host_.FileRequests().size(), 1u);
  // The path is kept in the fixture's memory and not in the editor, so it remains when this editor
  // is replaced.
  EXPECT_EQ(memory_.waveFilePath, dir.File("wave.txt"));
}

TEST_F(PgfEditorTest, AWaveFileThatDoesNotReadChangesNothing) {
  TempDir dir;
  {
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the editor reads them.
    std::ofstream(dir.File("words.txt")) << "1\n2\nthree\n";
    std::ofstream(dir.File("empty.txt")) << "\n\n";
    std::ofstream(dir.File("volts.txt")) << "-80\n250000\n-80\n";  // a wave in µV taken for mV
  }
  PgfEditor& editor = Open(StoreOf({"IV"}));
  // Lines and points are counted from 1 in the messages. Blank lines give no points, and
  // cancelling the file choice is no error and stays silent.
  const struct {
    std::optional<std::string> file;
    std::string sorry;
  } cases[] = {
      {dir.File("words.txt"), "Line 3 of the wave file is no number: \"three\""},
      {dir.File("empty.txt"), "less than 1 point read"},
      {dir.File("volts.txt"), "Point 2 of the wave file, 2.5e+05 mV, lies beyond -1e+05 .. 1e+05 mV"},
      {dir.File("missing.txt"), "could not open wave file for read"},
      {std::nullopt, ""},
  };
  for (const auto& c : cases) {
    host_.ClearReports();
    if (c.file) {
      host_.AnswerFile(*c.file);
    } else {
      host_.CancelFileChoice();
    }
    editor.ChooseClass(1, Choice::kWave);
    EXPECT_EQ(Sorries(), c.sorry.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sorry});
    // The same editor goes through all the cases, so a change left behind by one of them would
    // show here or in the next.
    const QrStimSegment& segment = *editor.Current()->SegmentAt(1);
    EXPECT_FALSE(segment.IsWave());
    EXPECT_EQ(segment.voltageMv, 100.0);
    EXPECT_EQ(editor.Columns()[1].choice, Choice::kConstant);
  }
}

TEST_F(PgfEditorTest, MoveBeyondTheEndMovesToTheEnd) {
  PgfEditor& editor = Open(StoreOf({"a", "b", "c", "d"}), 1);
  // Positions count from 0. The 99 puts b behind d at index 3, and the row of buttons then starts
  // with it.
  host_.AnswerValue(99);
  editor.MoveSequence();
  EXPECT_EQ(Names(editor), (std::vector<std::string>{"a", "c", "d", "b"}));
  EXPECT_EQ(editor.CurrentIndex(), 3);
  EXPECT_EQ(editor.FirstSequenceShown(), 3);
  // A negative position and the sequence's own place both leave the list as it is.
  host_.AnswerValue(-1);
  editor.MoveSequence();
  host_.AnswerValue(3);
  editor.MoveSequence();
  EXPECT_EQ(Names(editor), (std::vector<std::string>{"a", "c", "d", "b"}));
  host_.AnswerValue(0);
  editor.MoveSequence();
  EXPECT_EQ(Names(editor), (std::vector<std::string>{"b", "a", "c", "d"}));
  // Each prompt opens with the current index, which stays 3 until the last move to the front.
  EXPECT_EQ(host_.shownIntegers, (std::vector<int>{1, 3, 3, 3}));
}

TEST_F(PgfEditorTest, CopyLinkAndTheInternalBuffer) {
  StimulationStore store = StoreOf({"IV", "b"});
  store.list->linkedSequence = "b";
  PgfEditor& editor = Open(store);
  host_.AnswerText("IV copy");
  editor.CopySequence();
  EXPECT_EQ(Names(editor), (std::vector<std::string>{"IV", "b", "IV copy"}));
  EXPECT_EQ(editor.CurrentIndex(), 2);
  // The copy went to the end of the list and became current. Its segments are objects of its own,
  // so editing them leaves those of IV alone.
  EXPECT_EQ(editor.Current()->NumberOfSegments(), 3);
  EXPECT_NE(editor.Current()->segments.get(), editor.Working().list->segments.get());

  editor.GoToLinkedSequence();  // the copy links to "b" too
  EXPECT_EQ(editor.CurrentIndex(), 1);
  EXPECT_EQ(editor.FirstSequenceShown(), 1);
  editor.GoToLinkedSequence();  // "b" links to nothing
  EXPECT_EQ(editor.CurrentIndex(), 1);
  // This edits b, the current sequence. A name that is not in the list is reported, whereas the
  // missing link before it was passed over in silence.
  editor.EnterField(Field::kLinkedSequence, "gone");
  editor.GoToLinkedSequence();
  EXPECT_EQ(Sorries(), std::vector<std::string>{"linked sequence not found"});

  EXPECT_FALSE(editor.HasInternalBuffer());
  // Nothing has been copied yet, so the paste must leave the list alone.
  editor.PasteFromInternalBuffer();
  EXPECT_EQ(ListCount(editor.Working().list.get()), 3);
  editor.CopyToInternalBuffer();
  ASSERT_NE(buffer_, nullptr);
  EXPECT_EQ(buffer_->name, "b");
  // Unlike a new or a copied sequence, a pasted one may repeat a name, with no more than a
  // warning. The sequence in the list is a different object from the one in the buffer.
  editor.PasteFromInternalBuffer();
  EXPECT_EQ(
      host_.TextsOf(FakeHost::ReportKind::Attention),
      std::vector<std::string>{"Name already present. It is suggested to rename immediately to avoid confusion."});
  EXPECT_EQ(Names(editor), (std::vector<std::string>{"IV", "b", "IV copy", "b"}));
  EXPECT_EQ(editor.CurrentIndex(), 3);
  EXPECT_NE(editor.Current(), buffer_.get());
}

TEST_F(PgfEditorTest, SequenceNavigation) {
  PgfEditor& editor = Open(StoreOf({"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7"}));
  // Pairs the first sequence shown with the current one, since scrolling may change either.
  const auto shown = [&] { return std::pair{editor.FirstSequenceShown(), editor.CurrentIndex()}; };
  editor.LastSequence();
  // The last page starts at 8 - 5 = 3, which puts the last sequence in the fifth place and leaves
  // the sixth empty, shown as "--".
  EXPECT_EQ(shown(), std::pair(3, 7));
  EXPECT_EQ(editor.SequenceButtons()[5].name, "--");
  EXPECT_TRUE(editor.SequenceButtons()[4].current);
  // Six places are shown: from 2 they reach to 7, but from 1 only to 6, which takes the current
  // index down with it.
  editor.PreviousSequence();
  EXPECT_EQ(shown(), std::pair(2, 7));
  editor.PreviousSequence();  // the current one would fall off the right end
  EXPECT_EQ(shown(), std::pair(1, 6));
  // Buttons count from 0 at the first sequence shown, so button 1 stands for 1 + 1 = 2.
  editor.PressSequenceButton(1);
  EXPECT_EQ(shown(), std::pair(1, 2));
  editor.NextSequence();
  EXPECT_EQ(shown(), std::pair(2, 2));
  editor.NextSequence();  // the current one was the first shown: it moves along
  EXPECT_EQ(shown(), std::pair(3, 3));
  editor.FirstSequence();
  EXPECT_EQ(shown(), std::pair(0, 0));
  editor.PreviousSequence();
  EXPECT_EQ(shown(), std::pair(0, 0));

  PgfEditor& two = Open(StoreOf({"a", "b"}));
  // Scrolling on needs a sequence in the second place: with two sequences the row may start at 1,
  // but not at 2.
  two.NextSequence();
  EXPECT_EQ(two.FirstSequenceShown(), 1);
  two.NextSequence();  // no sequence in the second place
  EXPECT_EQ(two.FirstSequenceShown(), 1);
  two.FirstSequence();
  host_.AnswerText("c");
  two.PressSequenceButton(4);  // an empty place asks for a new sequence
  EXPECT_EQ(Names(two), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(two.CurrentIndex(), 2);
}

TEST_F(PgfEditorTest, SegmentColumns) {
  PgfEditor& editor = Open(StoreOf({"IV"}));
  auto columns = editor.Columns();
  // The first segment is at holding, so its voltage field shows the -80 the editor was opened with
  // and takes no entry, while its duration stays editable.
  EXPECT_EQ(columns[0].choice, Choice::kVHold);
  EXPECT_EQ(columns[0].texts[0], "-80");  // the holding potential, in a disabled field
  EXPECT_FALSE(columns[0].enabled[0]);
  EXPECT_TRUE(columns[0].enabled[1]);
  // The rows are voltage and duration, then factor and increment of the voltage, then factor and
  // increment of the duration.
  EXPECT_EQ(columns[1].texts, (std::array<std::string, 6>{"100", "10", "1", "-20", "1", "0"}));
  EXPECT_FALSE(columns[3].inUse);

  editor.InsertSegment(1);  // a default segment in front of the step
  const QrStimulation& sequence = *editor.Current();
  ASSERT_EQ(sequence.NumberOfSegments(), 4);
  EXPECT_EQ(sequence.SegmentAt(1)->durationMs, 0.0);
  EXPECT_EQ(sequence.SegmentAt(2)->voltageMv, 100.0);
  // An insertion may leave no gap. With 4 segments column 4 is the first empty one and can be
  // filled, but column 5 cannot.
  editor.InsertSegment(5);  // the column before it is empty: nothing
  EXPECT_EQ(sequence.NumberOfSegments(), 4);
  editor.InsertSegment(4);  // appended
  ASSERT_EQ(sequence.NumberOfSegments(), 5);
  const QrStimSegment& appended = *sequence.SegmentAt(4);
  EXPECT_EQ(appended.segmentClass, QrStimSegment::kConstant);
  EXPECT_EQ(appended.vFactor, 1.0);
  EXPECT_EQ(appended.tFactor, 1.0);
  editor.EnterSegmentValue(4, Row::kDuration, "7.5");
  editor.EnterSegmentValue(4, Row::kVoltage, "-40");
  EXPECT_EQ(appended.durationMs, 7.5);
  EXPECT_EQ(appended.voltageMv, -40.0);
  // Three segments of 10 ms, the inserted one of 0 ms and the appended one of 7.5 ms.
  EXPECT_EQ(editor.MaxTimeText(), "37.5");
  // Takes out the 0 ms segment again. The appended one moves from index 4 to 3 and is the one
  // turned into a ramp below.
  editor.DeleteSegment(1);
  editor.DeleteSegment(5);  // an empty column
  EXPECT_EQ(sequence.NumberOfSegments(), 4);

  editor.ChooseClass(3, Choice::kRamp);
  EXPECT_TRUE(sequence.SegmentAt(3)->IsRamp());
  editor.ChooseClass(0, Choice::kConstant);
  EXPECT_EQ(sequence.SegmentAt(0)->atHolding, 0);
  editor.ChooseClass(0, Choice::kVHold);
  EXPECT_EQ(sequence.SegmentAt(0)->atHolding, 1);
  editor.EnterSegmentValue(0, Row::kVoltage, "33");  // disabled for VHOLD
  // The -80 in the field is only displayed; the segment itself stores 0, which the ignored entry
  // must not replace.
  EXPECT_EQ(sequence.SegmentAt(0)->voltageMv, 0.0);

  editor.LastSegment();
  EXPECT_EQ(editor.FirstSegmentShown(), 0);  // four segments fit
  editor.NextSegment();
  editor.NextSegment();
  editor.NextSegment();
  editor.NextSegment();  // beyond the end: the columns stay empty
  EXPECT_EQ(editor.FirstSegmentShown(), 4);
  EXPECT_FALSE(editor.Columns()[0].inUse);
  // Column 0 stands for index 4 here, just past the four segments, so the insertion appends. One
  // step back shows the new segment in column 1, as 3 + 1 = 4.
  editor.InsertSegment(0);
  EXPECT_EQ(sequence.NumberOfSegments(), 5);
  editor.PreviousSegment();
  EXPECT_EQ(editor.Columns()[1].index, 4);
  EXPECT_TRUE(editor.Columns()[1].inUse);
  editor.FirstSegment();
  EXPECT_EQ(editor.FirstSegmentShown(), 0);
}

TEST_F(PgfEditorTest, ValuesThatCannotBeUsedAreRefusedAndChangeNothing) {
  PgfEditor& editor = Open(StoreOf({"IV"}));
  const QrStimulation& sequence = *editor.Current();
  // 1e999 is beyond the range of a double and is refused like a word. Some fields report a rule of
  // their own, such as an interval above 0; the range messages quote the label of the field.
  const struct {
    Field field;
    const char* text;
    const char* sorry;
  } fields[] = {
      {Field::kSampleInterval, "0", "The sample interval must be above 0 ms"},
      {Field::kSampleInterval, "-0.1", "The sample interval must be above 0 ms"},
      {Field::kSampleInterval, "1e999", "\"1e999\" is no usable value for \"Sample Int. (ms)\""},
      {Field::kSampleInterval, "fast", "\"fast\" is no usable value for \"Sample Int. (ms)\""},
      {Field::kSampleInterval, "", "\"\" is no usable value for \"Sample Int. (ms)\""},
      {Field::kNumberOfSweeps, "many", "\"many\" is no usable value for \"No. of sweeps\""},
      {Field::kNumberOfSweeps, "-1", "The number of sweeps must lie between 0 and 100000"},
      {Field::kNumberOfSweeps, "2000000000", "The number of sweeps must lie between 0 and 100000"},
      {Field::kGapFreeSampleTime, "0", "The gap-free sample time must be above 0 ms"},
      {Field::kGapFreeTimeWindow, "-1", "The gap-free time window cannot be negative"},
      // Beyond what a stimulus file reads back without a question.
      {Field::kSampleInterval, "200000", "\"Sample Int. (ms)\" must lie between 0 and 1e+05"},
      {Field::kRepeats, "-1", "\"repeats\" must lie between 0 and 1e+05"},
      {Field::kRepeatWait, "20000", "\"wait\" must lie between 0 and 10000"},
      {Field::kLeakHolding, "-1e6", "\"Leak Holding (mV)\" must lie between -1e+05 and 1e+05"},
  };
  for (const auto& c : fields) {
    host_.ClearReports();
    editor.EnterField(c.field, c.text);
    EXPECT_EQ(Sorries(), std::vector<std::string>{c.sorry}) << c.text;
  }
  // These are still the values the editor was opened with; 1 s at 0.1 ms makes the 10000 gap-free
  // points.
  EXPECT_EQ(sequence.sampleIntervalMs, 0.1);
  EXPECT_EQ(sequence.numberOfSweeps, 5);
  EXPECT_EQ(editor.GapFree().sampleTimeMs, 0.1);
  EXPECT_EQ(editor.GapFree().timeWindowS, 1.0);
  EXPECT_EQ(editor.GapFreePointsText(), "10000");
  // The standard conversions take the number a text begins with.
  editor.EnterField(Field::kSampleInterval, " .05 ms");
  EXPECT_EQ(sequence.sampleIntervalMs, 0.05);
  editor.EnterField(Field::kNumberOfSweeps, "+7 sweeps");
  EXPECT_EQ(sequence.numberOfSweeps, 7);

  host_.ClearReports();
  // A negative duration has a message of its own, although the range quoted for 2e8 would admit
  // it. None of the four entries reaches the segment.
  editor.EnterSegmentValue(1, Row::kDuration, "-5");
  editor.EnterSegmentValue(1, Row::kDeltaV, "1e400");
  editor.EnterSegmentValue(1, Row::kVoltage, "1e6");
  editor.EnterSegmentValue(1, Row::kDuration, "2e8");
  EXPECT_EQ(Sorries(), (std::vector<std::string>{"A duration cannot be negative",
                                                 "\"1e400\" is no usable value for \"Delta V-Increment\"",
                                                 "\"Voltage (mV)\" must lie between -1e+05 and 1e+05",
                                                 "\"Duration (ms)\" must lie between -1e+08 and 1e+08"}));
  EXPECT_EQ(sequence.SegmentAt(1)->voltageMv, 100.0);
  EXPECT_EQ(sequence.SegmentAt(1)->durationMs, 10.0);
  EXPECT_EQ(sequence.SegmentAt(1)->deltaVMv, -20.0);

  // A negative duration reached through its increment is the drawing's "NEGATIVE TIME".
  editor.EnterSegmentValue(1, Row::kDeltaT, "-4");
  EXPECT_EQ(editor.Drawing().Text(), "NEGATIVE TIME");
  EXPECT_EQ(editor.MaxTimeText(), "");
  EXPECT_TRUE(host_.HasReport(FakeHost::ReportKind::Alert, "negative time"));
}

TEST_F(PgfEditorTest, AnUnchangedFieldKeepsTheDigitsItDoesNotShow) {
  StimulationStore store = StoreOf({"IV"});
  store.list->sweepIntervalS = 0.123456789;
  PgfEditor& editor = Open(store);
  EXPECT_EQ(editor.FieldText(Field::kSweepInterval), "0.12346");
  // The text equals what the field shows, so it counts as no entry. Converting it would cut the
  // stored value down to 0.12346 whenever a field is left without a change.
  editor.EnterField(Field::kSweepInterval, "0.12346");
  EXPECT_EQ(editor.Current()->sweepIntervalS, 0.123456789);
  editor.EnterField(Field::kSweepInterval, "0.5");
  EXPECT_EQ(editor.Current()->sweepIntervalS, 0.5);
}

TEST_F(PgfEditorTest, FlagsChangeTheSequenceAtOnce) {
  PgfEditor& editor = Open(StoreOf({"IV"}));
  // SetFlag takes a bool, but the sequence keeps 0 or 1. The change is in the working copy as soon
  // as the call returns.
  editor.SetFlag(PgfEditor::Flag::kAbsoluteVoltages, false);
  EXPECT_EQ(editor.Current()->absoluteVoltages, 0);
  EXPECT_FALSE(editor.FlagValue(PgfEditor::Flag::kAbsoluteVoltages));
  editor.SetFlag(PgfEditor::Flag::kLeakAlternate, true);
  editor.SetFlag(PgfEditor::Flag::kWriteEnable, false);
  editor.SetFlag(PgfEditor::Flag::kUseAlternativeOutput, true);
  EXPECT_EQ(editor.Current()->leakAlternate, 1);
  EXPECT_EQ(editor.Current()->writeEnable, 0);
  EXPECT_EQ(editor.Current()->useAlternativeOutput, 1);
}

TEST_F(PgfEditorTest, SaveAndLoadGoThroughTheStimulusFile) {
  TempDir dir;
  const std::string path = dir.File("steps.pgf");
  // Written before the editor opens, as this is the value Discard has to bring back at the end;
  // StoreOf gives the list no file path.
  host_.WriteProfileString(kStimSection, kStimItem, "/old/stim.pgf");
  PgfEditor& editor = Open(StoreOf({"IV", "b"}));
  host_.AnswerFile(path);
  editor.Save();
  // Saving changes the title and the profile entry at once, without waiting for CommitTo.
  EXPECT_EQ(editor.Title(), path);
  EXPECT_EQ(host_.ProfileString(kStimSection, kStimItem), path);

  host_.AnswerYes();
  // Removes IV from the working list, so that its return shows that Load really read the saved
  // file.
  editor.DeleteSequence();
  host_.AnswerFile(path);
  editor.Load();
  EXPECT_EQ(Names(editor), (std::vector<std::string>{"IV", "b"}));
  EXPECT_EQ(editor.CurrentIndex(), 0);
  host_.AnswerFile(dir.File("missing.pgf"));
  editor.Load();
  EXPECT_EQ(Sorries(), std::vector<std::string>{"could not open stim file for read"});

  // Cancelled, the profile names the list's own file again.
  editor.Discard();
  EXPECT_EQ(host_.ProfileString(kStimSection, kStimItem), "/old/stim.pgf");
}
