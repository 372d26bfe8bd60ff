// Drawing a 4-channel sweep of 1,000,000 points per channel into a full-HD trace area, as the main view does:
// a full redraw (clear and draw every sweep, decimated column by column) and an incremental update of
// 1,000 new points per channel during acquisition.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/trace/TraceWindowModel.h"
#include "app/ui/view/QtTraceCanvas.h"

namespace {

// The trace area is shared out between the channels, so one canvas is 1920 by 270 pixels (1080 /
// 4). A whole sweep then puts about 520 points (1,000,000 / 1920) on a pixel column.
constexpr int kChannels = 4;
constexpr int kPoints = 1000000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kNewPoints = 1000;

// The static is initialised on the first call only, so both benchmarks share one application. The
// platform variable must be set before the application is constructed, because Qt reads it there.
void EnsureGuiApplication() {
  static std::unique_ptr<QGuiApplication> application = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication takes argc by reference and requires argc and argv to outlive it, so they
    // are statics, not locals of the lambda.
    static int argc = 1;
    static char name[] = "TraceDisplay_bench";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
}

// The atomic member makes this type neither copyable nor movable, which is why MakeChannels keeps
// channels behind unique_ptr.
struct Channel {
  explicit Channel(int channel) : model(channel) {
    model.SetSize(kWidth, kHeight / kChannels);
    canvas.Resize(QSize(kWidth, kHeight / kChannels));
    samples.resize(kPoints);
    for (int i = 0; i < kPoints; ++i) {
      const double t = i / double(kPoints);
      // The channel number shifts the phase of the sine. The noise runs from -1000 to 1000, so a
      // sample stays within 13000 either way and fits 16 bits.
      samples[i] = static_cast<std::int16_t>(12000.0 * std::sin(40.0 * t + channel) + (std::rand() % 2001) - 1000);
    }
  }

  TraceWindowModel model;
  QtTraceCanvas canvas;
  std::vector<std::int16_t> samples;
  std::atomic<bool> clearRequest{false};
};

TraceView ViewWith(bool dimmed) {
  TraceView view;
  view.points = kPoints;
  view.sampleIntervalMs = 0.01;
  view.scaleFactor = 1e-12;
  view.overlay = true;
  view.dimmedOverlay = dimmed;
  return view;
}

std::vector<std::unique_ptr<Channel>> MakeChannels() {
  EnsureGuiApplication();
  std::vector<std::unique_ptr<Channel>> channels;
  for (int c = 0; c < kChannels; ++c) channels.push_back(std::make_unique<Channel>(c));
  return channels;
}

void FullRedraw(benchmark::State& state) {
  auto channels = MakeChannels();
  const TraceView view = ViewWith(state.range(0) != 0);
  for (auto _ : state) {
    for (auto& channel : channels) {
      channel->model.Clear(view, channel->canvas);
      channel->model.DrawRange(channel->samples, 0, kPoints - 1, TracePen::Trace, DecimatedPolyline::Extent::WholeSweep,
                               view, channel->clearRequest, channel->canvas);
    }
    benchmark::DoNotOptimize(channels.front()->canvas.Image().constBits());
  }
  state.SetItemsProcessed(state.iterations() * kChannels * kPoints);
  state.SetLabel(state.range(0) != 0 ? "points drawn, dimmed overlay kept" : "points drawn");
}
BENCHMARK(FullRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void IncrementalUpdate(benchmark::State& state) {
  auto channels = MakeChannels();
  const TraceView view = ViewWith(state.range(0) != 0);
  int first = 0;
  for (auto _ : state) {
    // The wrap keeps last below kPoints: with first at 999000, last would be 1000000, one past the
    // final index, so drawing starts again at 0. The canvas is not cleared then, and later passes
    // draw over earlier ones.
    if (first + kNewPoints >= kPoints) {
      state.PauseTiming();
      first = 0;
      state.ResumeTiming();
    }
    const int last = first + kNewPoints;
    for (auto& channel : channels) {
      channel->model.DrawRange(channel->samples, first, last, TracePen::Trace, DecimatedPolyline::Extent::Incremental,
                               view, channel->clearRequest, channel->canvas);
    }
    // The next range begins at the point where this one ended (0 to 1000, then 1000 to 2000), so
    // neighbouring updates share a point.
    first = last;
    benchmark::DoNotOptimize(channels.front()->canvas.Image().constBits());
  }
  state.SetItemsProcessed(state.iterations() * kChannels * kNewPoints);
  state.SetLabel(state.range(0) != 0 ? "points drawn, dimmed overlay kept" : "points drawn");
}
BENCHMARK(IncrementalUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
