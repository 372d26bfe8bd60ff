/*
 * Draws trace windows through any QPainter by running a temporary TraceDisplay whose canvases
 * paint into it. Paint checks the content, lays the display out at the view's size, scales the
 * united channel bands plus a caption line into the target, and attaches one FigureCanvas per
 * channel before it asks for any traces. A stored series or sweep uses acquisition state and
 * buffers local to the call, while a figure without a file uses those given to SetLiveDisplay,
 * which must be called first.
 */
#include "app/ui/view/ViewFigure.h"

#include <QPainter>
#include <algorithm>

#include "acq/AcquisitionState.h"
#include "app/trace/TraceDisplay.h"
#include "app/ui/view/TracePainter.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"
#include "stim/WorkingBuffers.h"

namespace {

// One trace window of the figure: the shared painter moved to the window's band and clipped to it, drawing
// every trace as one vector path.
class FigureCanvas : public TraceCanvas {
 public:
  FigureCanvas(QPainter& painter, const TraceLayout& layout, int channel, QPoint origin)
      : painter_(painter), layout_(layout), channel_(channel), origin_(origin) {}

  void ClearWindow(const TraceFrame& frame) override {
    InBand([&](TracePainter& painter) { painter.PaintFrame(frame); });
  }
  void DrawPath(TracePen pen, const TracePath& path) override {
    if (path.Empty()) return;
    InBand([&](TracePainter& painter) { painter.PaintPath(pen, path); });
  }

 private:
  // Puts the painter's origin at the band's corner, so draw works in window coordinates: a band at
  // (60, 200) with origin_ (50, 180) shifts by (10, 20). Saving and restoring keeps shift and clip
  // out of the next window.
  template <typename Draw>
  void InBand(Draw draw) {
    const PixelRect& band = layout_.Band(channel_);
    painter_.save();
    painter_.translate(band.left - origin_.x(), band.top - origin_.y());
    // Intersecting keeps a clip the caller has already set on the painter.
    painter_.setClipRect(QRect(0, 0, band.width, band.height), Qt::IntersectClip);
    TracePainter painter(painter_);
    draw(painter);
    painter_.restore();
  }

  // Painter and layout are only referenced and must outlive the canvas.
  QPainter& painter_;
  const TraceLayout& layout_;
  int channel_;
  QPoint origin_;
};

// The union of the displayed bands.
QRect TraceAreaOf(const TraceLayout& layout, int channels) {
  // Starts null, and uniting with a null rectangle gives the other one, so the first band does not
  // drag in the point (0, 0).
  QRect area;
  for (int c = 0; c < channels; ++c) {
    const PixelRect& band = layout.Band(c);
    area = area.united(QRect(band.left, band.top, band.width, band.height));
  }
  return area;
}

}  // namespace

ViewFigure::ViewFigure(HostPort& host, SettingsSets& settings) : host_(host), settings_(settings) {}

void ViewFigure::SetLiveDisplay(AcquisitionState* acquisition, WorkingBuffers* buffers) {
  liveAcquisition_ = acquisition;
  liveBuffers_ = buffers;
}

int ViewFigure::ChannelsOf(const FigureContent& content) const {
  if (content.file == nullptr) return std::clamp(content.displayedChannels, 1, TraceDisplay::kWindows);
  const QrSeries* series = content.file->SeriesAt(content.series);
  // A missing series still gets a one-channel size here, whereas Paint refuses it.
  if (series == nullptr) return 1;
  return std::clamp<int>(series->NumberOfChannels, 1, TraceDisplay::kWindows);
}

QSize ViewFigure::LogicalSize(const FigureContent& content) const {
  TraceLayout layout;
  const int channels = ChannelsOf(content);
  layout.Compute(TraceLayout::TraceArea(content.viewSize.width(), content.viewSize.height(), channels),
                 settings_.Current().channelHeightFractions, channels);
  const QRect area = TraceAreaOf(layout, channels);
  return QSize(std::max(1, area.width()), std::max(1, area.height()) + kCaptionPixels);
}

// Indices count from 0 but are shown from 1: series 2 named "Ramp" with sweep 0 in "a.dat" reads
// "a.dat    Series 3: Ramp    Sweep 1". A negative sweep shows the sweep count instead.
QString ViewFigure::Caption(const FigureContent& content) {
  QString caption = content.fileName;
  if (content.file == nullptr) return caption.isEmpty() ? QStringLiteral("Traces on screen") : caption;
  const QrSeries* series = content.file->SeriesAt(content.series);
  if (!caption.isEmpty()) caption += QStringLiteral("    ");
  caption += QStringLiteral("Series %1").arg(content.series + 1);
  if (series != nullptr && series->stimulation != nullptr && !series->stimulation->name.empty())
    caption += QStringLiteral(": ") + QString::fromStdString(series->stimulation->name);
  caption += content.sweep >= 0 ? QStringLiteral("    Sweep %1").arg(content.sweep + 1)
                                : QStringLiteral("    %1 sweeps").arg(series != nullptr ? series->SweepCount() : 0);
  return caption;
}

bool ViewFigure::Paint(QPainter& painter, const QRectF& target, const FigureContent& content) const {
  const bool live = content.file == nullptr;
  // Both refusals come before the painter is touched, so the target stays as it was.
  if (live && (liveAcquisition_ == nullptr || liveBuffers_ == nullptr)) return false;
  if (!live && content.file->SeriesAt(content.series) == nullptr) return false;

  AcquisitionState ownAcquisition;
  WorkingBuffers ownBuffers;
  TraceDisplay display(host_, settings_, live ? *liveAcquisition_ : ownAcquisition, live ? *liveBuffers_ : ownBuffers);
  display.SetSeriesTitleLines(false);
  const int channels = ChannelsOf(content);
  display.SetClientSize(content.viewSize.width(), content.viewSize.height());
  display.SetDisplayedChannelCount(channels);
  // Read only after size and channel count are set, since the bands depend on both.
  const QRect area = TraceAreaOf(display.Layout(), channels);
  const QSize logical(area.width(), area.height() + kCaptionPixels);
  // The smaller ratio fits both directions: 700 x 522 into 1400 x 2000 gives min(2, 3.83) = 2,
  // leaving the rest of the height empty.
  const double scale = std::min(target.width() / logical.width(), target.height() / logical.height());

  painter.save();
  painter.translate(target.topLeft());
  painter.scale(scale, scale);
  painter.fillRect(QRect(QPoint(0, 0), logical), Qt::white);
  QFont font = painter.font();
  font.setPixelSize(13);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(4, 0, logical.width() - 8, kCaptionPixels), Qt::AlignLeft | Qt::AlignVCenter,
                   Caption(content));
  // Band coordinates are taken relative to area's corner, so the topmost band starts right below
  // the caption.
  painter.translate(0, kCaptionPixels);

  // The display receives raw pointers, so this vector keeps the canvases alive while it draws.
  std::vector<std::unique_ptr<FigureCanvas>> canvases;
  for (int c = 0; c < channels; ++c) {
    canvases.push_back(std::make_unique<FigureCanvas>(painter, display.Layout(), c, area.topLeft()));
    display.SetCanvas(c, canvases.back().get());
  }
  bool drawn = true;
  if (live) {
    if (content.liveDisplay != nullptr)
      display.FollowLiveSweepOf(*content.liveDisplay);
    else
      display.ShowAcquisition();
    display.RedrawFromBuffers();
  } else if (content.sweep >= 0) {
    drawn = display.ShowStoredSweep(content.file, content.series, content.sweep);
  } else {
    drawn = display.ShowStoredSeries(content.file, content.series);
  }
  // Reached on failure too, so the caller gets its painter state back either way.
  painter.restore();
  return drawn;
}
