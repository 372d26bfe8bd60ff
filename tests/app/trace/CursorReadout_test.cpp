/*
 * These tests check what is read from a trace under the pointer. A stored sweep, or samples
 * arriving in the working buffers, is put on the display, then the readout turns a pointer column
 * into a sample index and from that into times, values, text lines and overlay columns. Expected
 * values are computed from the raw samples and scale factors, not from the readout. Clicks add
 * marks, which turn the text from a reading into a difference.
 */
#include "app/trace/CursorReadout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TraceDisplayFixture.h"
#include "base/NumberFormat.h"

namespace {

class CursorReadoutTest : public TraceDisplayTest {
 protected:
  // Two channels of 1000 points, the current in pA steps, the voltage in mV steps.
  QrSeries* ShowTwoChannels() {
    settings.Current().channelDescriptors[0].unit = "A";
    settings.Current().channelDescriptors[1].unit = "V";
    // The sweep shown is index 1, whose samples are one count above the plain ramp. Sample 317 of
    // channel 1 is 317 * 2 + 1 = 635 counts, or 0.635 V.
    QrSeries* series = AddSeries(2, 2, 1000, false);
    series->ScaleFactor[0] = 1e-12;
    series->ScaleFactor[1] = 1e-3;
    // EXPECT is needed here because ASSERT returns without a value and does not compile in a
    // function that returns a pointer.
    EXPECT_TRUE(display.ShowStoredSweep(&file, 0, 1));
    return series;
  }
  double IntervalMs(const QrSeries& series) const { return series.stimulation->sampleIntervalMs; }
  // The column of the sample index, as the window draws it.
  int ColumnOf(int index) const { return display.Window(0).Scaling().X(index); }

  // The display belongs to the base class, so it exists before the readout is built and outlives
  // it.
  CursorReadout readout{display};
};

}  // namespace

TEST_F(CursorReadoutTest, ValuesAreTheShownSamplesInTheirUnits) {
  const QrSeries* series = ShowTwoChannels();
  const Sweep& sweep = *series->SweepAt(1);
  const int width = display.Window(0).Width();
  for (const int index : {0, 317, 999}) {
    const int x = ColumnOf(index);
    // The pointer is moved over channel 1 only, yet the lines of both channels are checked below:
    // the cursor is shared.
    readout.MoveTo(1, x);
    // Where a column spans several samples, the readout takes the one nearest to the column's position.
    const int expected = std::clamp(static_cast<int>(std::lround(x * 1000.0 / width)), 0, 999);
    ASSERT_EQ(readout.CursorIndex(), expected) << "column " << x;
    const auto reading = readout.ReadingAt(expected);
    // The optional must be known to hold a reading before it is dereferenced, hence ASSERT; the
    // same goes for the two values.
    ASSERT_TRUE(reading.has_value());
    EXPECT_DOUBLE_EQ(reading->timeMs, expected * IntervalMs(*series));
    ASSERT_TRUE(reading->values[0] && reading->values[1]);
    EXPECT_DOUBLE_EQ(*reading->values[0], sweep.data[0][expected] * 1e-12);
    EXPECT_DOUBLE_EQ(*reading->values[1], sweep.data[1][expected] * 1e-3);
    EXPECT_FALSE(reading->values[2]);
    const std::string time = FormatPlain(expected * IntervalMs(*series), 6) + " ms  ";
    EXPECT_EQ(readout.Lines(0),
              std::vector<std::string>{time + FormatWithPrefix(sweep.data[0][expected] * 1e-12, "A")});
    EXPECT_EQ(readout.Lines(1), std::vector<std::string>{time + FormatWithPrefix(sweep.data[1][expected] * 1e-3, "V")});
  }
}

TEST_F(CursorReadoutTest, OnlyDrawnSamplesOfShownChannelsAreRead) {
  ShowTwoChannels();
  // Beyond the window's edges the nearest visible sample is read.
  readout.MoveTo(0, -50);
  EXPECT_EQ(readout.CursorIndex(), 0);
  readout.MoveTo(0, 5000);
  EXPECT_EQ(readout.CursorIndex(), 999);
  // Channel 2 is not displayed, so a column gives no index there even though it lies within the
  // window.
  EXPECT_FALSE(readout.IndexAt(2, 10));
  readout.Leave();
  EXPECT_TRUE(readout.Lines(0).empty());
  EXPECT_TRUE(readout.OverlayFor(0).Empty());

  // A cleared screen shows no trace to read.
  display.ClearScreen();
  EXPECT_FALSE(readout.IndexAt(0, 100));

  // While a sweep comes in, only what has been drawn.
  acquisition.pointsOfSweep = 1000;
  // A falling ramp cannot be mistaken for the rising stored one: sample 599 is 401 here.
  for (int i = 0; i < 1000; ++i) buffers.Display(0)[i] = static_cast<std::int16_t>(1000 - i);
  acquisition.firstNotDrawn[0] = 0;
  acquisition.lastAvailable[0] = 399;
  display.DrawNewPoints();
  // The sweep comes in two parts, so the drawn range has to grow. Sample 400 from the second part
  // is readable afterwards, while 700 is already in the buffer but not drawn and gives nothing.
  acquisition.lastAvailable[0] = 599;
  display.DrawNewPoints();
  const int drawnEnd = ColumnOf(599);
  EXPECT_EQ(readout.IndexAt(0, drawnEnd), 599);
  EXPECT_EQ(readout.ReadingAt(599)->values[0], (1000 - 599) * display.ViewOf(0).scaleFactor);
  EXPECT_EQ(readout.IndexAt(0, ColumnOf(400)), 400);
  EXPECT_FALSE(readout.IndexAt(0, ColumnOf(700)));
}

TEST_F(CursorReadoutTest, TheTimeCountsFromTheSweepStartWithATimeOffset) {
  // Half of the 1000 points are shown from a quarter onwards, so column 0 is sample 250.
  settings.Current().timeWindowFraction[0] = 0.5;
  settings.Current().timeOffsetFraction[0] = 0.25;
  const QrSeries* series = ShowTwoChannels();
  readout.MoveTo(0, 0);
  EXPECT_EQ(readout.CursorIndex(), 250);
  EXPECT_DOUBLE_EQ(readout.ReadingAt(250)->timeMs, 250 * IntervalMs(*series));
  EXPECT_EQ(readout.OverlayFor(0).cursorColumn, 0);
}

TEST_F(CursorReadoutTest, TwoClicksGiveTheDifferencesAndAThirdStartsAgain) {
  const QrSeries* series = ShowTwoChannels();
  const Sweep& sweep = *series->SweepAt(1);
  readout.Click(0, ColumnOf(100));
  // The index is read back instead of assumed to be 100, as the sample taken for a column may
  // differ from the one the column was computed from.
  const int first = *readout.CursorIndex();
  readout.MoveTo(0, ColumnOf(300));
  const int moved = *readout.CursorIndex();
  // One mark: from it to the cursor.
  auto lines = readout.Lines(0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "\u0394 " + FormatPlain((moved - first) * IntervalMs(*series), 6) + " ms  " +
                          FormatWithPrefix((sweep.data[0][moved] - sweep.data[0][first]) * 1e-12, "A"));

  readout.Click(0, ColumnOf(700));
  const int second = *readout.CursorIndex();
  // With two marks set, the difference is between them, so moving the cursor on to 900 must not
  // change it.
  readout.MoveTo(0, ColumnOf(900));
  lines = readout.Lines(1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "\u0394 " + FormatPlain((second - first) * IntervalMs(*series), 6) + " ms  " +
                          FormatWithPrefix((sweep.data[1][second] - sweep.data[1][first]) * 1e-3, "V"));
  const CursorReadout::Overlay overlay = readout.OverlayFor(1);
  EXPECT_EQ(overlay.markColumns, (std::vector<int>{ColumnOf(first), ColumnOf(second)}));
  EXPECT_EQ(overlay.cursorColumn, ColumnOf(*readout.CursorIndex()));

  // The differences stay when the pointer leaves; a third click begins a new pair.
  readout.Leave();
  // Without a cursor the line of the current reading goes and the difference line remains.
  EXPECT_EQ(readout.Lines(0).size(), 1u);
  readout.Click(0, ColumnOf(500));
  EXPECT_EQ(readout.Marks().size(), 1u);
  readout.ClearMarks();
  // The third click also placed the cursor, so the one line left is its reading.
  EXPECT_EQ(readout.Lines(0).size(), 1u);
  EXPECT_TRUE(readout.Marks().empty());
}

TEST_F(CursorReadoutTest, TheTraceIsReadNotTheLeakDrawnOverIt) {
  settings.Current().leakSubtraction = 0;
  settings.Current().showPn = 1;
  const QrSeries* series = AddSeries(1, 1, 500, true);
  ASSERT_TRUE(display.ShowStoredSweep(&file, 0, 0));
  // The leak is drawn last and overwrites the display buffer with 100s. Sample 20 must therefore
  // read 20 + 100 = 120 counts, where a reading from that buffer would give 100.
  readout.MoveTo(0, ColumnOf(20));
  const int index = *readout.CursorIndex();
  // Leak subtraction off shows the stored data plus the leak samples (100).
  EXPECT_EQ(readout.ReadingAt(index)->values[0], (series->SweepAt(0)->data[0][index] + 100) * series->ScaleFactor[0]);
  EXPECT_EQ(CursorReadout::FormatValue(0.0, "V"), "0 V");
}
