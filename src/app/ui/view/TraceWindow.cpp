/*
 * Shows one channel's picture and lays the cursor readout and, on request, a text box with numbers
 * over it. The canvas reports changed areas, which become repaint requests; paintEvent copies the
 * exposed part of the image and then draws the overlay fetched at that moment, so the image never
 * contains the readout. Mouse events go out through one pointer handler as a kind and a column.
 */
#include "app/ui/view/TraceWindow.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <algorithm>

namespace {

constexpr int kBoxMargin = 4;     // from the window's edges, inside its blue frame
constexpr int kBoxPadding = 3;    // around the text
constexpr int kBoxOpacity = 200;  // of the box's white: the traces stay visible through it
const QColor kCursorColour(0, 128, 0);
const QColor kMarkColour(200, 0, 0);
const QColor kBoxBorder(150, 150, 150);

}  // namespace

TraceWindow::TraceWindow(int channel, QWidget* parent) : QWidget(parent), channel_(channel) {
  setObjectName(QString("TraceWindow%1").arg(channel));
  // Qt need not clear the background, because the image, kept at the widget's size by resizeEvent,
  // covers every pixel.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves would arrive only while a button is held, and the readout could not
  // follow the cursor.
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
  canvas_.SetChangeHandler([this](const QRect& rect) {
    // The readout's texts follow the trace under them, so the whole window is painted again while it shows one.
    if (overlayShown_) {
      update();
    } else {
      update(rect);
    }
  });
  canvas_.SetScalingHandler([this] {
    if (numbers_ != nullptr) numbers_->hide();
  });
}

void TraceWindow::ShowNumbers(const QString& text) {
  if (numbers_ == nullptr) {
    // Created at the first request and reused afterwards; the window, as its parent, deletes it.
    numbers_ = new QPlainTextEdit(this);
    numbers_->setObjectName("MyEdit");
    numbers_->setReadOnly(true);
    numbers_->setLineWrapMode(QPlainTextEdit::NoWrap);
    numbers_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    numbers_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    numbers_->setFrameShape(QFrame::Box);
  }
  numbers_->setGeometry(rect());
  numbers_->setPlainText(text);
  numbers_->show();
  numbers_->raise();
}

bool TraceWindow::NumbersShown() const { return numbers_ != nullptr && numbers_->isVisible(); }

void TraceWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect(), canvas_.Image(), event->rect());
  const CursorReadout::Overlay overlay = Overlay();
  // Remembered for the canvas's change handler, which has to know whether the last painting put a
  // readout over the picture.
  overlayShown_ = !overlay.Empty();
  // Reset first, since PaintOverlay returns early when there are no text lines and the box must
  // then be empty.
  readoutBox_ = QRect();
  if (overlayShown_) PaintOverlay(painter, overlay);
}

void TraceWindow::PaintOverlay(QPainter& painter, const CursorReadout::Overlay& overlay) {
  painter.setPen(QPen(kMarkColour, 1));
  for (const int column : overlay.markColumns) painter.drawLine(column, 0, column, height() - 1);
  if (overlay.cursorColumn) {
    painter.setPen(QPen(kCursorColour, 1, Qt::DashLine));
    painter.drawLine(*overlay.cursorColumn, 0, *overlay.cursorColumn, height() - 1);
  }
  if (overlay.lines.empty()) return;
  const QFontMetrics metrics(font());
  QStringList lines;
  int textWidth = 0;
  for (const std::string& line : overlay.lines) {
    lines << QString::fromStdString(line);
    textWidth = std::max(textWidth, metrics.horizontalAdvance(lines.back()));
  }
  const QSize box(textWidth + 2 * kBoxPadding,
                  static_cast<int>(lines.size()) * metrics.lineSpacing() + 2 * kBoxPadding);
  // In the top right corner, or the top left one while the cursor is under the box.
  QRect where(QPoint(width() - kBoxMargin - box.width(), kBoxMargin), box);
  const int cursor = overlay.cursorColumn.value_or(-1);
  // In a window 300 wide, a box 100 wide spans columns 196 to 295, so a cursor from 192 to 299
  // sends it to the left corner. Without a cursor the value is -1, which lies outside this range
  // unless the box nearly fills the window.
  if (cursor >= where.left() - kBoxMargin && cursor <= where.right() + kBoxMargin) where.moveLeft(kBoxMargin);
  painter.fillRect(where, QColor(255, 255, 255, kBoxOpacity));
  painter.setPen(kBoxBorder);
  // drawRect with a pen 1 wide covers one pixel more than the rectangle's size, hence the -1 to
  // keep the border on the filled area.
  painter.drawRect(where.adjusted(0, 0, -1, -1));
  painter.setPen(Qt::black);
  // drawText takes the baseline, not the top of the text, so the first line starts one ascent
  // below the padding.
  int baseline = where.top() + kBoxPadding + metrics.ascent();
  for (const QString& line : lines) {
    painter.drawText(where.left() + kBoxPadding, baseline, line);
    baseline += metrics.lineSpacing();
  }
  readoutBox_ = where;
}

void TraceWindow::resizeEvent(QResizeEvent*) {
  // The resized canvas is blank until the frame and traces are drawn into it again.
  canvas_.Resize(size());
  if (numbers_ != nullptr) numbers_->setGeometry(rect());
}

void TraceWindow::Point(Pointer pointer, int x) {
  if (pointer_) pointer_(pointer, x);
}

void TraceWindow::mouseMoveEvent(QMouseEvent* event) {
  Point(Pointer::Move, event->position().toPoint().x());
  QWidget::mouseMoveEvent(event);
}

void TraceWindow::mousePressEvent(QMouseEvent* event) {
  const int x = event->position().toPoint().x();
  if (event->button() == Qt::LeftButton) {
    Point(Pointer::Click, x);
  } else if (event->button() == Qt::RightButton) {
    Point(Pointer::ClearMarks, x);
  } else {
    QWidget::mousePressEvent(event);
  }
}

void TraceWindow::leaveEvent(QEvent* event) {
  // There is no column once the mouse has left; the 0 is only a filler.
  Point(Pointer::Leave, 0);
  QWidget::leaveEvent(event);
}
