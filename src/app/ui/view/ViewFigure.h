#pragma once

#include <QRectF>
#include <QSize>
#include <QString>

class AcquisitionState;
class DataFile;
class TraceDisplay;
class HostPort;
class QPainter;
class SettingsSets;
class WorkingBuffers;

// What a figure shows: a stored series (sweep -1: all its sweeps) or sweep of a data file, or, with no file,
// the display buffers as the main view shows them.
struct FigureContent {
  const DataFile* file = nullptr;
  QString fileName;  // for the caption
  int series = -1;
  int sweep = -1;
  int displayedChannels = 1;                  // for the display buffers
  const TraceDisplay* liveDisplay = nullptr;  // the main view's display of those buffers, when there is one
  QSize viewSize{800, 600};                   // the main view's size the windows are laid out in, in screen pixels
};

// The trace windows of the main view drawn onto any painter (printer page, PDF, SVG, image) by the screen's
// drawing code, under a caption line with the file, series and sweep.
class ViewFigure {
 public:
  static constexpr int kCaptionPixels = 22;

  ViewFigure(HostPort& host, SettingsSets& settings);
  // The live display's state, for figures of the display buffers.
  void SetLiveDisplay(AcquisitionState* acquisition, WorkingBuffers* buffers);

  // The figure's size in screen pixels: the trace area of the view and the caption.
  QSize LogicalSize(const FigureContent& content) const;
  static QString Caption(const FigureContent& content);
  // Draws the figure scaled into target (device coordinates of the painter), keeping its proportions.
  // False when the content names nothing that can be drawn.
  bool Paint(QPainter& painter, const QRectF& target, const FigureContent& content) const;

 private:
  int ChannelsOf(const FigureContent& content) const;

  HostPort& host_;
  SettingsSets& settings_;
  AcquisitionState* liveAcquisition_ = nullptr;
  WorkingBuffers* liveBuffers_ = nullptr;
};
