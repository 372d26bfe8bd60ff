/*
 * Draws the online analysis plot from a layout computed anew for every paint. paintEvent calls
 * DrawOnlinePlot, which joins the selected arrays, the current settings and the window size into
 * layout_, and then paints from that layout. The positions of ticks, points and zero line come
 * ready in pixels from OnlinePlotLayout; the axis helpers add the tick marks and place the texts
 * around the plot rectangle. The pop-up menu leads to the clipboard copy and to a settings
 * callback.
 */
#include "analysis/ui/OnlinePlotWindow.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include "analysis/OnlineAnalysis.h"
#include "settings/SettingsSets.h"

namespace {

constexpr int kTickLength = 5;
constexpr int kLabelGap = 3;

QPoint ToQt(ScreenPoint point) { return {point.x, point.y}; }

// Labels are centred on their ticks: one 30 pixels wide at pixel 200 starts at 185. drawText takes
// the baseline, so the ascent is added to get there from the top of the text.
void DrawXAxis(QPainter& painter, const OnlinePlotLayout& layout) {
  const auto& plot = layout.plot;
  const QFontMetrics metrics = painter.fontMetrics();
  painter.drawLine(plot.left, plot.bottom, plot.right, plot.bottom);
  for (const auto& tick : layout.xAxis.ticks) {
    // A tick up to one pixel outside the plot is still drawn; ticks further out are dropped with
    // their labels.
    if (tick.pixel < plot.left - 1 || tick.pixel > plot.right + 1) continue;
    painter.drawLine(tick.pixel, plot.bottom, tick.pixel, plot.bottom + kTickLength);
    const QString label = QString::fromStdString(tick.label);
    painter.drawText(tick.pixel - metrics.horizontalAdvance(label) / 2,
                     plot.bottom + kTickLength + kLabelGap + metrics.ascent(), label);
  }
  const QString title = QString::fromStdString(layout.xAxis.title);
  painter.drawText(plot.left + (plot.Width() - metrics.horizontalAdvance(title)) / 2,
                   plot.bottom + kTickLength + 2 * kLabelGap + metrics.height() + metrics.ascent(), title);
}

void DrawYAxis(QPainter& painter, const OnlinePlotLayout& layout) {
  const auto& plot = layout.plot;
  const QFontMetrics metrics = painter.fontMetrics();
  painter.drawLine(plot.left, plot.top, plot.left, plot.bottom);
  for (const auto& tick : layout.yAxis.ticks) {
    if (tick.pixel < plot.top - 1 || tick.pixel > plot.bottom + 1) continue;
    painter.drawLine(plot.left - kTickLength, tick.pixel, plot.left, tick.pixel);
    const QString label = QString::fromStdString(tick.label);
    // Right-aligned, so that labels of different widths end 8 pixels left of the axis, clear of
    // the tick mark.
    painter.drawText(plot.left - kTickLength - kLabelGap - metrics.horizontalAdvance(label),
                     tick.pixel + metrics.ascent() / 2 - 1, label);
  }
  painter.drawText(kLabelGap, plot.top - metrics.descent() - kLabelGap, QString::fromStdString(layout.yAxis.title));
}

}  // namespace

OnlinePlotWindow::OnlinePlotWindow(OnlineAnalysis& analysis, SettingsSets& settings, QWidget* parent)
    : QWidget(parent), analysis_(analysis), settings_(settings) {
  setObjectName("OnlinePlot");
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setMinimumSize(120, 80);
}

OnlinePlotWindow::~OnlinePlotWindow() = default;

void OnlinePlotWindow::DrawOnlinePlot() {
  // Calling an empty std::function throws, so the query is tested before it is asked.
  const bool notStored = notStored_ && notStored_();
  layout_ = OnlinePlotLayout::Compute(
      analysis_.SelectPlotArrays(),
      OnlinePlotLayout::View::FromSettings(settings_.Current(), width(), height(), notStored));
}

void OnlinePlotWindow::CopyValuesToClipboard() { analysis_.CopyValuesToClipboard(); }

void OnlinePlotWindow::EditSettings() {
  if (editSettings_) editSettings_();
}

void OnlinePlotWindow::paintEvent(QPaintEvent*) {
  DrawOnlinePlot();
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Text));
  const QFontMetrics metrics = painter.fontMetrics();
  if (layout_.notStored)
    painter.drawText(OnlinePlotLayout::kNotStoredAt.x, OnlinePlotLayout::kNotStoredAt.y + metrics.ascent(),
                     OnlinePlotLayout::kNotStored);
  // The return leaves out axes, zero line and points; a not-stored notice drawn just before stays
  // on the window.
  if (layout_.noData) {
    painter.drawText(ToQt(OnlinePlotLayout::kNoDataAt), OnlinePlotLayout::kNoData);
    return;
  }
  DrawXAxis(painter, layout_);
  DrawYAxis(painter, layout_);

  const auto& plot = layout_.plot;
  // The clip reaches one point radius beyond the plot, so that a circle centred on its edge is
  // drawn whole. It is set after the axes, because their ticks and labels lie outside it.
  painter.setClipRect(
      QRect(QPoint(plot.left - OnlinePlotLayout::kPointRadius, plot.top - OnlinePlotLayout::kPointRadius),
            QPoint(plot.right + OnlinePlotLayout::kPointRadius, plot.bottom + OnlinePlotLayout::kPointRadius)));
  if (layout_.zeroLine) {
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    painter.drawLine(ToQt(layout_.zeroLine->from), ToQt(layout_.zeroLine->to));
  }
  // Switched on only now, so that the axes and the dotted zero line are drawn without smoothing.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::darkBlue, 1.5));
  const int radius = OnlinePlotLayout::kPointRadius;
  for (const ScreenPoint& point : layout_.points) painter.drawEllipse(ToQt(point), radius, radius);
}

void OnlinePlotWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction("Copy values to clipboard", this, [this] { CopyValuesToClipboard(); });
  menu.addAction("Edit settings", this, [this] { EditSettings(); });
  // exec returns once the menu is closed, so the menu can live on the stack.
  menu.exec(event->globalPos());
}
