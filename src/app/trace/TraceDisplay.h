#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "acq/PulsedSeriesFrame.h"
#include "app/trace/TraceLayout.h"
#include "app/trace/TraceWindowModel.h"

class AcquisitionState;
class DataFile;
class HostPort;
class QrSeries;
class SettingsRecord;
class SettingsSets;
class Sweep;
class WorkingBuffers;

// The trace area of the main view without its widgets: the bands of the displayed channels, the four trace
// windows, the sweep being shown, incremental drawing from the acquisition's drawing positions, and the
// display of stored series and sweeps. All on the user-interface thread.
class TraceDisplay {
 public:
  static constexpr int kWindows = TraceLayout::kMaxBands;

  // What the view around the trace windows does; each may be empty.
  struct ViewHooks {
    std::function<void()> layoutChanged;    // move the trace windows and band buttons onto the layout
    std::function<void()> clearTraceArea;   // fill the trace area with the background and draw the separators
    std::function<void()> controlsChanged;  // redraw the controls
  };
  // The text of one channel of a series (all sweeps for sweep -1) for the numbers mode.
  using ChannelTextBuilder = std::function<std::string(const QrSeries& series, int sweep, int channel)>;
  // Summary line of the online analysis of one sweep; empty for none.
  using SweepAnalyser = std::function<std::string(const SweepAnalysisRequest& request)>;
  // The shown channel's text box: show text over the trace window.
  using NumbersSink = std::function<void(int channel, const std::string& text)>;

  TraceDisplay(HostPort& host, SettingsSets& settings, AcquisitionState& acquisition, WorkingBuffers& buffers);
  ~TraceDisplay();
  TraceDisplay(const TraceDisplay&) = delete;
  TraceDisplay& operator=(const TraceDisplay&) = delete;

  void SetViewHooks(ViewHooks hooks) { hooks_ = std::move(hooks); }
  // The surface of a trace window; null draws nowhere.
  void SetCanvas(int channel, TraceCanvas* canvas);
  void SetChannelTextBuilder(ChannelTextBuilder builder) { textBuilder_ = std::move(builder); }
  void SetSweepAnalyser(SweepAnalyser analyser) { analyser_ = std::move(analyser); }
  void SetNumbersSink(NumbersSink sink) { numbersSink_ = std::move(sink); }
  // Bytes of the larger of the interface's ADC and DAC samples (2 unless the interface says otherwise).
  void SetSampleBytesSource(std::function<int()> source) { sampleBytes_ = std::move(source); }

  // --- layout
  void SetClientSize(int width, int height);
  // The room the view's control strips take above and below the trace area (at least the usual margins);
  // takes effect at the next layout.
  void SetStripHeights(int top, int bottom);
  int TopMargin() const { return topMargin_; }
  int BottomMargin() const { return bottomMargin_; }
  // Lays the bands out again from the current settings' height fractions; every window forgets its scaling.
  void LayOut();
  const TraceLayout& Layout() const { return layout_; }
  int DisplayedChannels() const { return displayedChannels_; }
  // Shows n windows (1..4) from now on, lays out, clears the screen and redraws the controls.
  void SetDisplayedChannelCount(int n);
  // Drops a dragged separator: new height fractions in the current settings, layout, clear screen.
  void DropSeparator(int separator, int mouseRow);

  // --- drawing
  void ForgetScaling();
  // Brings the displayed channels up to the settings' count, clears the trace area and frames every window.
  void ClearScreen();
  // Message 1033: every displayed window draws its new points, with the drawing-in-progress flag raised.
  void DrawNewPoints();
  // Message 1035: the visible range of each window's trace is kept and turns grey at the next drawing.
  void SweepEnded();
  // Draws the display buffers again up to the drawn positions (after a resize; only while idle).
  void RedrawFromBuffers();
  // The series being recorded becomes the one shown (its header decides sign and scale factors).
  void ShowAcquisition();

  // --- stored data; the caller makes sure no acquisition runs
  bool ShowStoredSweep(const DataFile* file, int seriesIndex, int sweepIndex);
  bool ShowStoredSeries(const DataFile* file, int seriesIndex);
  // Each shown channel's text of the series (sweep -1: all sweeps) in its window's text box.
  bool ShowNumbers(const DataFile* file, int seriesIndex, int sweepIndex);
  // The series' channel count and a display buffer for its longest sweep, as before it is shown.
  bool PrepareForStoredSeries(const DataFile* file, int seriesIndex);

  // What the windows show from a data file: the series and its sweep (-1 for the whole series); none after
  // acquisition drawing or a cleared screen.
  struct StoredShown {
    int series = -1;
    int sweep = -1;
    bool Any() const { return series >= 0; }
  };
  const StoredShown& Shown() const { return stored_; }
  // Off, showing a stored series writes no title into the message lines (figures of a view).
  void SetSeriesTitleLines(bool on) { titleLines_ = on; }
  // The sweep another display draws from the same display buffers (its points, sample interval, scales and
  // whether a buffer holds the P/n trace), so that this one draws them alike (figures of a view).
  void FollowLiveSweepOf(const TraceDisplay& other);

  TraceWindowModel& Window(int channel) { return *windows_[channel].model; }
  const TraceWindowModel& Window(int channel) const { return *windows_[channel].model; }
  TraceView ViewOf(int channel) const;

 private:
  struct ShownSweep {
    int points = 0;
    std::int32_t recordingMode = 3;
    double sampleIntervalMs = 0.0;
    std::array<double, kWindows> scaleFactors{1.0, 1.0, 1.0, 1.0};
  };
  struct WindowSlot {
    std::unique_ptr<TraceWindowModel> model;
    TraceCanvas* canvas = nullptr;
  };

  const SettingsRecord& Settings() const;
  // Clear screen for the channels displayed now.
  void ClearWindows();
  TraceCanvas& CanvasOf(int channel);
  std::span<const std::int16_t> BuffersOf(int channel) const;
  void TakeSeries(const QrSeries& series, int points);
  bool PrepareForSeries(const QrSeries& series);
  void DrawSweep(const QrSeries& series, const Sweep& sweep, int channel);
  void AnalyseSweep(const QrSeries& series, const Sweep& sweep, int sweepIndex);
  int SampleBytes() const;

  HostPort& host_;
  SettingsSets& settings_;
  AcquisitionState& acquisition_;
  WorkingBuffers& buffers_;
  ViewHooks hooks_;
  ChannelTextBuilder textBuilder_;
  SweepAnalyser analyser_;
  NumbersSink numbersSink_;
  std::function<int()> sampleBytes_;
  std::unique_ptr<TraceCanvas> nullCanvas_;
  std::array<WindowSlot, kWindows> windows_;
  TraceLayout layout_;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  int topMargin_ = TraceLayout::kTopMargin;
  int bottomMargin_ = TraceLayout::kBottomMargin;
  int displayedChannels_ = 1;
  ShownSweep shown_;
  StoredShown stored_;
  bool titleLines_ = true;
  // The display buffer of a channel holds the P/n leak drawn last, not the trace.
  std::array<bool, kWindows> bufferHoldsLeak_{};
};
