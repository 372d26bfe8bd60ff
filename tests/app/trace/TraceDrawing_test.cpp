/*
 * These tests follow a trace from points to pixels on three levels. The first reduces long point
 * lists to a few lines per pixel column, the second decides for one window when to clear, redraw
 * the previous trace in grey or rescale, and the third drives all windows from stored series or
 * incoming samples. Recording canvases keep the clears, pens and runs of points, and expected
 * positions come from the window's own scaling, so the tests do not depend on fixed pixel values.
 * Canvases are often reset after the setup so that counts cover only the step under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "FakeHost.h"
#include "RecordingCanvas.h"
#include "TraceDisplayFixture.h"
#include "acq/AcquisitionState.h"
#include "app/trace/DecimatedPolyline.h"
#include "app/trace/TraceDisplay.h"
#include "app/trace/TraceWindowModel.h"
#include "data/DataFile.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"
#include "stim/WorkingBuffers.h"

namespace {

// Per column x, the smallest and largest y any drawn line covers there.
std::map<int, std::pair<int, int>> ColumnCoverage(const RecordingCanvas::Drawing& drawing) {
  std::map<int, std::pair<int, int>> coverage;
  auto cover = [&](int x, int y) {
    auto [it, added] = coverage.try_emplace(x, y, y);
    if (!added) {
      it->second.first = std::min(it->second.first, y);
      it->second.second = std::max(it->second.second, y);
    }
  };
  for (const auto& run : drawing.runs) {
    // Starting at the second point means that a run of one point covers nothing. Only the two ends
    // of a line are entered; columns that a slanted line merely crosses are not.
    for (std::size_t i = 1; i < run.size(); ++i) {
      const ScreenPoint a = run[i - 1];
      const ScreenPoint b = run[i];
      if (a.x == b.x) {
        cover(a.x, a.y);
        cover(b.x, b.y);
      } else {
        cover(a.x, a.y);
        cover(b.x, b.y);
      }
    }
  }
  return coverage;
}

// The path is passed through a canvas because that is what splits it into runs that can be
// inspected. The drawing is returned by value, since the canvas ends with this function.
RecordingCanvas::Drawing Decimate(const std::vector<ScreenPoint>& points, DecimatedPolyline::Extent extent) {
  TracePath path;
  DecimatedPolyline::Append(points, extent, path);
  RecordingCanvas canvas;
  canvas.DrawPath(TracePen::Trace, path);
  return canvas.drawings.front();
}

}  // namespace

TEST(DecimatedPolyline, ShortTracesAreOnePolyline) {
  const std::vector<ScreenPoint> points{{0, 5}, {10, 7}, {20, 3}, {30, 9}};
  const auto drawing = Decimate(points, DecimatedPolyline::Extent::Incremental);
  ASSERT_EQ(drawing.runs.size(), 1u);
  EXPECT_EQ(drawing.runs[0].size(), 4u);
  // Incremental drawing changes to columns above 2000 points, whatever the width: 2000 points over
  // a span of 100 stay a polyline, while 2001 over 5000 do not. For a whole sweep the span
  // decides, with the change between 100 and 101 points for 0 to 100.
  EXPECT_FALSE(DecimatedPolyline::DrawsByColumns(2000, 0, 100, DecimatedPolyline::Extent::Incremental));
  EXPECT_TRUE(DecimatedPolyline::DrawsByColumns(2001, 0, 5000, DecimatedPolyline::Extent::Incremental));
  EXPECT_TRUE(DecimatedPolyline::DrawsByColumns(101, 0, 100, DecimatedPolyline::Extent::WholeSweep));
  EXPECT_FALSE(DecimatedPolyline::DrawsByColumns(100, 0, 100, DecimatedPolyline::Extent::WholeSweep));
}

TEST(DecimatedPolyline, LongTraceShowsItsEnvelopeColumnByColumn) {
  // 5000 points over 400 columns: a sawtooth of period 7 around a slow ramp.
  std::vector<ScreenPoint> points;
  std::map<int, std::pair<int, int>> expected;
  for (int i = 0; i < 5000; ++i) {
    // Each column receives 12 or 13 points, more than one period of the sawtooth. Column 0 gets
    // the points 0 to 12 and so ranges from 100 to 118.
    const ScreenPoint p{i * 400 / 5000, 100 + (i % 7) * 3 + i / 100};
    points.push_back(p);
    auto [it, added] = expected.try_emplace(p.x, p.y, p.y);
    it->second.first = std::min(it->second.first, p.y);
    it->second.second = std::max(it->second.second, p.y);
  }
  const auto drawing = Decimate(points, DecimatedPolyline::Extent::Incremental);
  std::size_t drawnPoints = 0;
  for (const auto& run : drawing.runs) drawnPoints += run.size();
  // Fewer than five points per column on average, 2000 in place of 5000, shows that the trace
  // really was reduced.
  EXPECT_LT(drawnPoints, 5 * 400u);
  const auto coverage = ColumnCoverage(drawing);
  for (const auto& [x, range] : expected) {
    ASSERT_TRUE(coverage.count(x)) << x;
    // The drawn range may be wider than the column's own, because lines that join columns can add
    // to it. It must not be narrower, or a peak would be lost.
    EXPECT_LE(coverage.at(x).first, range.first) << x;
    EXPECT_GE(coverage.at(x).second, range.second) << x;
  }
  // The last point, 4999 * 400 / 5000, falls in column 399, and nothing may be drawn to the right
  // of it.
  EXPECT_EQ(coverage.rbegin()->first, 399);
}

TEST(DecimatedPolyline, SingleValuedColumnsJoinTheirNeighbours) {
  // A flat line of 3000 points over 3 columns: each column is a single value.
  std::vector<ScreenPoint> points;
  // With 3000 points the trace is drawn by columns, and in each of them the smallest and largest
  // value are equal. A column left as a lone point would be missing from the coverage, which
  // counts only lines between two points.
  for (int i = 0; i < 3000; ++i) points.push_back({i / 1000, 50});
  const auto drawing = Decimate(points, DecimatedPolyline::Extent::Incremental);
  const auto coverage = ColumnCoverage(drawing);
  EXPECT_EQ(coverage.size(), 3u);
  for (const auto& [x, range] : coverage) EXPECT_EQ(range, std::make_pair(50, 50));
}

namespace {

TraceView ViewOf(int points, bool overlay, bool dimmed) {
  TraceView view;
  view.points = points;
  view.sampleIntervalMs = 0.1;
  view.overlay = overlay;
  view.dimmedOverlay = dimmed;
  return view;
}

// One window of 400 x 200 with its own samples, clear request and canvas. Sample i holds i * 10,
// so a y position tells which sample was drawn: 9990 is the last of 1000. Above 3277 points the
// ramp would leave the 16-bit range.
struct WindowFixture {
  explicit WindowFixture(int points) : display(points) {
    model.SetSize(400, 200);
    for (int i = 0; i < points; ++i) display[i] = static_cast<std::int16_t>(i * 10);
  }
  // Returns the index up to which the trace is now drawn. A caller passes it as the next first
  // index to continue the same trace.
  int Draw(int first, int last, const TraceView& view) {
    return model.DrawRange(display, first, last, TracePen::Trace, DecimatedPolyline::Extent::Incremental, view,
                           clearRequest, canvas);
  }

  TraceWindowModel model{0};
  std::vector<std::int16_t> display;
  std::atomic<bool> clearRequest{false};
  RecordingCanvas canvas;
};

}  // namespace

TEST(TraceWindowModel, ClearsWhenANewTraceStartsWithoutOverlay) {
  WindowFixture w(1000);
  const TraceView view = ViewOf(1000, false, false);
  // A range that starts at 0 counts as a new trace, and without overlay this clears the window.
  EXPECT_EQ(w.Draw(0, 499, view), 499);
  EXPECT_EQ(w.canvas.clears, 1);
  EXPECT_EQ(w.canvas.scalings, 1);
  // The second part starts at 499, the point already drawn, and not at 500; otherwise a gap would
  // remain between the two parts.
  EXPECT_EQ(w.Draw(499, 999, view), 999);
  EXPECT_EQ(w.canvas.clears, 1);  // the rest of the same trace
  EXPECT_EQ(w.Draw(0, 999, view), 999);
  EXPECT_EQ(w.canvas.clears, 2);     // the next sweep
  EXPECT_EQ(w.Draw(5, 5, view), 5);  // nothing new
  // Four calls but three drawings, as the range from 5 to 5 contains no line.
  EXPECT_EQ(w.canvas.drawings.size(), 3u);
  // The parts join: the second drawing starts at the point where the first ended.
  EXPECT_EQ(w.canvas.drawings[1].runs.front().front().x, w.canvas.drawings[0].runs.back().back().x);
}

TEST(TraceWindowModel, OverlayClearsOnlyOnRequestAndOverlayAllNever) {
  WindowFixture w(1000);
  TraceView view = ViewOf(1000, true, false);
  w.Draw(0, 999, view);
  EXPECT_EQ(w.canvas.clears, 0);
  w.clearRequest = true;
  w.Draw(10, 999, view);  // the request waits for a trace start
  EXPECT_EQ(w.canvas.clears, 0);
  w.Draw(0, 999, view);
  EXPECT_EQ(w.canvas.clears, 1);
  // Clearing uses up the request, so the next trace is laid over this one again.
  EXPECT_FALSE(w.clearRequest);
  view.overlayAll = true;
  // With overlay all, even a request at the start of a trace leaves the window as it is.
  w.clearRequest = true;
  w.Draw(0, 999, view);
  EXPECT_EQ(w.canvas.clears, 1);
}

// An empty view, before the first sweep, shows no scale bars; a shown sweep does.
TEST(TraceWindowModel, AnEmptyViewHasNoScaleBars) {
  WindowFixture w(1000);
  TraceView view = ViewOf(0, false, false);
  view.scaleFactor = 1.0;  // the placeholder before any series
  w.model.Clear(view, w.canvas);
  EXPECT_FALSE(w.canvas.lastFrame.scaleBars.amplitude.present);
  EXPECT_FALSE(w.canvas.lastFrame.scaleBars.time.present);
  view.points = 1000;
  // The view now has points, so the scaling worked out for the empty view must be dropped before
  // the bars are drawn again.
  w.model.ForgetScaling();
  w.model.Clear(view, w.canvas);
  EXPECT_TRUE(w.canvas.lastFrame.scaleBars.amplitude.present);
  EXPECT_TRUE(w.canvas.lastFrame.scaleBars.time.present);
}

// The scale bars always belong to what is drawn: a trace drawn at another scaling than the window's bars clears
// the window and is drawn again from its start, whatever the overlay settings; the previous trace turns grey at
// the new scaling.
TEST(TraceWindowModel, ARescaledTraceRedrawsTheWindowWithItsBars) {
  for (const bool overlayAll : {false, true}) {
    WindowFixture w(1000);
    TraceView view = ViewOf(1000, true, true);
    view.overlayAll = overlayAll;
    w.model.Clear(view, w.canvas);
    w.Draw(0, 999, view);
    // From here the drawn trace is the previous one, kept to be drawn in grey under the next
    // sweep.
    w.model.KeepVisibleRange(true);
    const std::string barAtGain1 = w.canvas.lastFrame.scaleBars.amplitude.label;
    w.canvas.Reset();

    view.displayGain = 8.0;
    // A changed gain takes effect with the next drawing, once the old scaling has been forgotten.
    w.model.ForgetScaling();
    w.Draw(0, 400, view);  // the next sweep, half in
    EXPECT_EQ(w.canvas.clears, 1) << "overlay all " << overlayAll;
    EXPECT_NE(w.canvas.lastFrame.scaleBars.amplitude.label, barAtGain1);
    const TraceFrame atGain8 = w.canvas.lastFrame;
    // The grey trace comes first so that the new one lies on top. It spans the whole kept sweep,
    // from sample value 0 to 9990, although the new sweep has only reached index 400.
    ASSERT_EQ(w.canvas.drawings.size(), 2u);
    EXPECT_EQ(w.canvas.drawings[0].pen, TracePen::Dimmed);
    EXPECT_EQ(w.canvas.drawings[0].runs.front().front().y, w.model.Scaling().Y(0));
    EXPECT_EQ(w.canvas.drawings[0].runs.back().back().y, w.model.Scaling().Y(9990));

    view.displayGain = 2.0;  // changed in the middle of the sweep: drawn again from its first point
    w.model.ForgetScaling();
    w.canvas.Reset();
    // The call asks for 400 onwards, but the clear also removed the first part, so the window has
    // to start again at sample 0. Only one drawing follows, because the grey trace was used up by
    // the previous call.
    w.Draw(400, 999, view);
    EXPECT_EQ(w.canvas.clears, 1);
    EXPECT_NE(w.canvas.lastFrame.scaleBars.amplitude.label, atGain8.scaleBars.amplitude.label);
    ASSERT_EQ(w.canvas.drawings.size(), 1u);
    EXPECT_EQ(w.canvas.drawings[0].runs.front().front(), (ScreenPoint{w.model.Scaling().X(0), w.model.Scaling().Y(0)}));

    w.model.ForgetScaling();  // recomputed alike: nothing is cleared
    w.canvas.Reset();
    // Even a start at 0 does not clear here, because overlay is on, no clear was requested and the
    // bars still fit.
    w.Draw(0, 999, view);
    EXPECT_EQ(w.canvas.clears, 0);
  }
}

TEST(TraceWindowModel, DimmedOverlayRedrawsThePreviousTraceGrey) {
  WindowFixture w(1000);
  const TraceView view = ViewOf(1000, true, true);
  w.Draw(0, 999, view);
  w.model.KeepVisibleRange(true);
  EXPECT_EQ(w.model.KeptFirst(), 0);
  EXPECT_EQ(w.model.KeptLast(), 999);
  // Overwriting the samples proves that the grey trace comes from a copy made when the range was
  // kept, not from the live buffer.
  std::fill(w.display.begin(), w.display.end(), std::int16_t{0});
  w.Draw(0, 999, view);
  // The three drawings are the first trace, its grey repeat and the new trace, in that order.
  ASSERT_EQ(w.canvas.drawings.size(), 3u);
  EXPECT_EQ(w.canvas.drawings[1].pen, TracePen::Dimmed);
  EXPECT_EQ(w.canvas.drawings[1].runs, w.canvas.drawings[0].runs);  // the previous trace, now grey
  // One keep gives one grey redraw; the trace has to be kept again for another.
  EXPECT_FALSE(w.model.DimmedRedrawPending());

  // Without the dimmed flag nothing is kept.
  WindowFixture plain(1000);
  plain.Draw(0, 999, ViewOf(1000, true, false));
  plain.model.KeepVisibleRange(true);
  EXPECT_FALSE(plain.model.DimmedRedrawPending());
}

TEST(TraceWindowModel, DrawsOnlyTheVisibleRangeAndWithinTheBuffer) {
  WindowFixture w(1000);
  TraceView view = ViewOf(1000, true, false);
  // A tenth of the 1000 points is shown from the middle on, which is the range 500 to 599. Sample
  // 500 has the value 5000.
  view.timeWindowFraction = 0.1;
  view.timeOffsetFraction = 0.5;
  w.Draw(0, 999, view);
  ASSERT_EQ(w.canvas.drawings.size(), 1u);
  const auto& runs = w.canvas.drawings[0].runs;
  EXPECT_EQ(runs.front().front().x, 0);  // index 500 at the left edge
  EXPECT_EQ(runs.front().front().y, w.model.Scaling().Y(5000));
  EXPECT_EQ(runs.back().back().x, w.model.Scaling().X(599));

  // The buffer has 100 samples, while the view claims 100000 and the call asks for 5000. The range
  // has to be cut to the buffer's size, or the drawing would read past its end.
  WindowFixture small(100);
  small.Draw(0, 5000, ViewOf(100000, true, false));  // positions beyond the buffer are not read
  EXPECT_EQ(small.canvas.drawings.size(), 1u);
}

TEST_F(TraceDisplayTest, StoredSeriesWithOverlayOffClearsBeforeEverySweep) {
  settings.Current().overlay = 0;
  AddSeries(2, 3, 500, false);
  display.SetDisplayedChannelCount(2);
  for (auto& canvas : canvases) canvas.Reset();
  ASSERT_TRUE(display.ShowStoredSeries(&file, 0));
  EXPECT_EQ(display.DisplayedChannels(), 2);
  // One clear for each of the three sweeps, so only the last remains visible, although all three
  // are drawn.
  EXPECT_EQ(canvases[0].clears, 3);
  EXPECT_EQ(canvases[1].CountWith(TracePen::Trace), 3);
  // The series has two channels, so the third window stays untouched.
  EXPECT_EQ(canvases[2].drawings.size(), 0u);
  const auto lines = host.Lines();
  ASSERT_GE(lines.size(), 2u);
  // A blank line sets the series line apart from what the host printed before.
  EXPECT_EQ(lines[lines.size() - 2], " ");
  EXPECT_EQ(lines.back(), "Series 1: IV; first try");
  EXPECT_EQ(display.Window(1).Scaling().lastVisible, 499);
}

TEST_F(TraceDisplayTest, StoredSeriesWithOverlayClearsOnceAndKeepsSweeps) {
  AddSeries(1, 3, 500, false);
  for (auto& canvas : canvases) canvas.Reset();
  ASSERT_TRUE(display.ShowStoredSeries(&file, 0));
  // The overlay setting is left at its default here. The window is cleared once for the series,
  // and the three sweeps lie on top of each other.
  EXPECT_EQ(canvases[0].clears, 1);
  EXPECT_EQ(canvases[0].CountWith(TracePen::Trace), 3);
  // The file holds only series 0 with sweeps 0 to 2. An index just past the end and a null file
  // are refused with false.
  EXPECT_FALSE(display.ShowStoredSeries(&file, 1));
  EXPECT_FALSE(display.ShowStoredSeries(nullptr, 0));
  EXPECT_FALSE(display.ShowStoredSweep(&file, 0, 3));
}

TEST_F(TraceDisplayTest, LeakSubtractionOffAddsTheLeakAndShowPnDrawsItGreen) {
  settings.Current().leakSubtraction = 0;
  settings.Current().showPn = 1;
  AddSeries(1, 1, 500, true);
  ASSERT_TRUE(display.ShowStoredSweep(&file, 0, 0));
  // The display buffer holds the leak last; the trace drawn before it was data + leak.
  const TraceScaling& scaling = display.Window(0).Scaling();
  ASSERT_EQ(canvases[0].CountWith(TracePen::Trace), 1);
  ASSERT_EQ(canvases[0].CountWith(TracePen::Leak), 1);
  // The leak is the last drawing, so the trace is the one before it. Its first sample is 0 and the
  // leak 100, which puts the start at 100.
  const auto& trace = canvases[0].drawings[canvases[0].drawings.size() - 2];
  EXPECT_EQ(trace.runs.front().front().y, scaling.Y(0 + 100));
  EXPECT_EQ(buffers.Display(0)[10], 100);

  settings.Current().leakSubtraction = 1;
  settings.Current().showPn = 0;
  for (auto& canvas : canvases) canvas.Reset();
  ASSERT_TRUE(display.ShowStoredSweep(&file, 0, 0));
  EXPECT_EQ(canvases[0].CountWith(TracePen::Leak), 0);
  // With subtraction on, the stored samples are shown as they are: the trace starts at 0, and
  // without a leak drawing the buffer keeps the data, 10 at index 10.
  EXPECT_EQ(canvases[0].drawings.back().runs.front().front().y, scaling.Y(0));
  EXPECT_EQ(buffers.Display(0)[10], 10);
}

TEST_F(TraceDisplayTest, InsideOutSeriesAreDrawnUpsideDown) {
  QrSeries* series = AddSeries(1, 1, 500, false);
  series->RecordingMode = kInsideOut;
  ASSERT_TRUE(display.ShowStoredSweep(&file, 0, 0));
  // A negative scale turns the trace over; the samples themselves are not changed.
  EXPECT_LT(display.Window(0).Scaling().yScale, 0.0);
  // The mode is looked up again at each showing, so changing it in the series is enough.
  series->RecordingMode = kOutsideOut;
  ASSERT_TRUE(display.ShowStoredSweep(&file, 0, 0));
  EXPECT_GT(display.Window(0).Scaling().yScale, 0.0);
}

TEST_F(TraceDisplayTest, NewPointsAreDrawnFromTheDrawingPositions) {
  acquisition.pointsOfSweep = 1000;
  acquisition.clearRequest[0] = true;
  for (int i = 0; i < 1000; ++i) buffers.Display(0)[i] = static_cast<std::int16_t>(i);
  acquisition.lastAvailable[0] = 399;
  display.DrawNewPoints();
  // The position stays on the last point drawn, 399 and not 400, so that the next part begins
  // there and joins the first.
  EXPECT_EQ(acquisition.firstNotDrawn[0], 399);
  // The request is taken back once the window has been cleared; left standing, it would clear
  // again at the next trace start.
  EXPECT_FALSE(acquisition.clearRequest[0]);
  EXPECT_FALSE(acquisition.drawingInProgress);
  EXPECT_EQ(canvases[0].clears, 1);
  acquisition.lastAvailable[0] = 999;
  display.DrawNewPoints();
  EXPECT_EQ(acquisition.firstNotDrawn[0], 999);
  ASSERT_EQ(canvases[0].drawings.size(), 2u);
  EXPECT_EQ(canvases[0].drawings[1].runs.back().back().x, display.Window(0).Scaling().X(999));
}

TEST_F(TraceDisplayTest, ClearScreenDropsDimmedRedrawsAndFramesEveryWindow) {
  settings.Current().numberOfChannels = 3;
  display.SetDisplayedChannelCount(3);
  AddSeries(3, 1, 500, false);
  ASSERT_TRUE(display.ShowStoredSeries(&file, 0));
  // The end of a sweep keeps the trace for a grey redraw. Clearing the screen must drop it, or the
  // old trace would reappear with the next sweep.
  display.SweepEnded();
  EXPECT_TRUE(display.Window(2).DimmedRedrawPending());
  for (auto& canvas : canvases) canvas.Reset();
  int areaClears = 0;
  // The second hook is called for the area as a whole, once per clear and not once per channel.
  display.SetViewHooks({{}, [&] { ++areaClears; }, {}});
  display.ClearScreen();
  EXPECT_EQ(areaClears, 1);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(canvases[c].clears, 1);
  // The fourth window is not displayed and must be left alone.
  EXPECT_EQ(canvases[3].clears, 0);
  EXPECT_FALSE(display.Window(2).DimmedRedrawPending());
}

// Clear screen brings the displayed channels back to the settings' count after a stored series had another.
TEST_F(TraceDisplayTest, ClearScreenBringsTheChannelCountUpToDate) {
  settings.Current().numberOfChannels = 1;
  display.SetDisplayedChannelCount(1);
  AddSeries(3, 1, 200, false);
  ASSERT_TRUE(display.ShowStoredSeries(&file, 0));
  ASSERT_EQ(display.DisplayedChannels(), 3);
  int controlRedraws = 0;
  // The third hook redraws the controls, which is needed only when the number of channels changes.
  display.SetViewHooks({{}, {}, [&] { ++controlRedraws; }});
  for (auto& canvas : canvases) canvas.Reset();
  display.ClearScreen();
  EXPECT_EQ(display.DisplayedChannels(), 1);
  EXPECT_EQ(display.Layout().BandCount(), 1);
  // A new layout alone is not enough: the window model must also take over the height of its band,
  // or traces would be scaled for the old one.
  EXPECT_EQ(display.Window(0).Height(), display.Layout().Band(0).height);
  EXPECT_EQ(canvases[0].clears, 1);
  EXPECT_EQ(canvases[1].clears, 0);
  EXPECT_EQ(controlRedraws, 1);
  display.ClearScreen();  // up to date already: the controls stay as they are
  EXPECT_EQ(controlRedraws, 1);
}

TEST_F(TraceDisplayTest, ShowingASeriesWithAnotherChannelCountChangesTheBands) {
  AddSeries(4, 1, 200, false);
  ASSERT_TRUE(display.ShowStoredSeries(&file, 0));
  // The count comes from the series itself, without a call to set it first, and the fourth window
  // then has to receive a trace.
  EXPECT_EQ(display.DisplayedChannels(), 4);
  EXPECT_EQ(display.Layout().BandCount(), 4);
  EXPECT_EQ(display.Window(3).Height(), display.Layout().Band(3).height);
  EXPECT_GT(canvases[3].drawings.size(), 0u);
}

TEST_F(TraceDisplayTest, DroppedSeparatorChangesTheFractionsOfTheCurrentSet) {
  display.SetDisplayedChannelCount(2);
  const int row = display.Layout().SeparatorRow(1);
  display.DropSeparator(1, row + 50);
  // One pixel of tolerance leaves room for rounding between rows and height fractions.
  EXPECT_NEAR(display.Layout().SeparatorRow(1), row + 50, 1);
  EXPECT_NEAR(settings.Current().channelHeightFractions[0] + settings.Current().channelHeightFractions[1], 0.125,
              1e-12);
}

TEST_F(TraceDisplayTest, NumbersModeShowsTextInsteadOfTraces) {
  AddSeries(2, 2, 50, false);
  settings.Current().redrawShowsNumbers = 1;
  std::vector<std::string> texts(4);
  // The builder makes the text and the sink receives it for a channel. A sweep of -1 stands for
  // the whole series, while a single sweep passes its own index.
  display.SetChannelTextBuilder([](const QrSeries&, int sweep, int channel) {
    return "sweep " + std::to_string(sweep) + " channel " + std::to_string(channel);
  });
  display.SetNumbersSink([&](int channel, const std::string& text) { texts[channel] = text; });
  ASSERT_TRUE(display.ShowStoredSeries(&file, 0));
  EXPECT_EQ(texts[0], "sweep -1 channel 0");
  EXPECT_EQ(texts[1], "sweep -1 channel 1");
  // In this mode the text replaces the trace, so nothing may be drawn with the trace pen.
  EXPECT_EQ(canvases[0].CountWith(TracePen::Trace), 0);
  ASSERT_TRUE(display.ShowStoredSweep(&file, 0, 1));
  EXPECT_EQ(texts[1], "sweep 1 channel 1");
}

TEST_F(TraceDisplayTest, OnlineAnalysisLineForEveryShownSweep) {
  QrSeries* series = AddSeries(2, 3, 50, false);
  series->RecordingMode = kOnCell;
  std::vector<int> analysed;
  display.SetSweepAnalyser([&](const SweepAnalysisRequest& request) {
    analysed.push_back(request.sweepIndex);
    // The samples lie channel after channel, so channel 1 starts at index points. For sweep index
    // 2 the expected value is 3 * 2 + 2 = 8.
    EXPECT_EQ(request.samples[request.points + 3], 3 * 2 + request.sweepIndex);  // channel 1, point 3
    EXPECT_EQ(request.recordingMode, kOnCell);  // the series' sign, whatever the settings say
    EXPECT_FALSE(request.gapFree);
    return "analysed " + std::to_string(request.sweepIndex);
  });
  ASSERT_TRUE(display.ShowStoredSeries(&file, 0));
  EXPECT_EQ(analysed, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(host.Lines().back(), "analysed 2");
  settings.Current().noOnlineAnalysis = 1;
  ASSERT_TRUE(display.ShowStoredSweep(&file, 0, 1));
  // The count stays at three: with online analysis switched off, a shown sweep no longer reaches
  // the analyser.
  EXPECT_EQ(analysed.size(), 3u);
}

TEST_F(TraceDisplayTest, RedrawAfterAResizeShowsWhatTheBufferHolds) {
  AddSeries(1, 1, 500, true);
  settings.Current().leakSubtraction = 1;
  settings.Current().showPn = 0;
  ASSERT_TRUE(display.ShowStoredSweep(&file, 0, 0));
  display.SetClientSize(700, 500);
  for (auto& canvas : canvases) canvas.Reset();
  // The redraw takes the samples left in the buffers and uses the scaling of the new size, so the
  // last point has to land on the new column of index 499.
  display.RedrawFromBuffers();
  EXPECT_EQ(canvases[0].clears, 1);
  ASSERT_EQ(canvases[0].drawings.size(), 1u);
  EXPECT_EQ(canvases[0].drawings[0].pen, TracePen::Trace);
  EXPECT_EQ(canvases[0].drawings[0].runs.back().back().x, display.Window(0).Scaling().X(499));

  settings.Current().showPn = 1;  // the leak drawn last is what the buffer holds now
  ASSERT_TRUE(display.ShowStoredSweep(&file, 0, 0));
  for (auto& canvas : canvases) canvas.Reset();
  display.RedrawFromBuffers();
  // Only one drawing is expected: showing the leak overwrote the trace in the buffer, so the
  // redraw can bring back the leak alone and must use its pen.
  ASSERT_EQ(canvases[0].drawings.size(), 1u);
  EXPECT_EQ(canvases[0].drawings[0].pen, TracePen::Leak);
}
