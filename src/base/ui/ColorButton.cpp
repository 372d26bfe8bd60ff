/*
 * Draws both pictures of the button ahead of time, and painting merely copies the one for the
 * current state. The pictures have the widget's size, so a resize draws them anew, while a change
 * of state only picks the other one. A click does not flip the state here: that takes a call of
 * SetState.
 */
#include "base/ui/ColorButton.h"

#include <QMouseEvent>
#include <QPainter>

ColorButton::ColorButton(const QString& label, Style style, QWidget* parent) : QAbstractButton(parent), style_(style) {
  // The label goes first because the pictures contain it; a text set later shows only once they
  // are drawn again.
  setText(label);
  setFocusPolicy(Qt::NoFocus);
  MakePictures();
}

QSize ColorButton::sizeHint() const {
  if (style_ == Style::Lamp) return {20, 20};
  const QFontMetrics metrics(font());
  return {std::max(28, metrics.horizontalAdvance(text()) + 10), 22};
}

void ColorButton::SetState(bool pushed) {
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  // repaint() paints before it returns, where update() would wait for the event loop.
  repaint();
}

void ColorButton::MakePictures() {
  // A widget without an area yet gets pictures of its preferred size.
  const QSize size = this->size().isEmpty() ? sizeHint() : this->size();
  for (bool pushed : {false, true}) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (style_ == Style::Lamp) {
      painter.setPen(QPen(Qt::black, 1));
      painter.setBrush(pushed ? QColor(230, 0, 0) : QColor(90, 20, 20));
      // Leaves 2 pixels all round: a lamp of 20 by 20 gets a circle of 16 at (2, 2).
      const int d = std::min(size.width(), size.height()) - 4;
      painter.drawEllipse(QRect((size.width() - d) / 2, (size.height() - d) / 2, d, d));
    } else {
      const QRect box = picture.rect().adjusted(0, 0, -1, -1);
      painter.fillRect(box, pushed ? QColor(60, 200, 60) : QColor(215, 215, 215));
      // Light edges at the top left and dark ones at the bottom right make the key look raised;
      // pushed, they change places and the label moves one pixel down and right.
      painter.setPen(pushed ? QColor(40, 40, 40) : Qt::white);
      painter.drawLine(box.topLeft(), box.topRight());
      painter.drawLine(box.topLeft(), box.bottomLeft());
      painter.setPen(pushed ? Qt::white : QColor(90, 90, 90));
      painter.drawLine(box.bottomLeft(), box.bottomRight());
      painter.drawLine(box.topRight(), box.bottomRight());
      painter.setPen(Qt::black);
      painter.setFont(font());
      painter.drawText(box.translated(pushed ? 1 : 0, pushed ? 1 : 0), Qt::AlignCenter, text());
    }
    (pushed ? pushedPicture_ : releasedPicture_) = picture;
  }
}

void ColorButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!isEnabled()) painter.setOpacity(0.4);
  painter.drawPixmap(0, 0, pushed_ ? pushedPicture_ : releasedPicture_);
}

void ColorButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    emit rightClicked();
    return;
  }
  QAbstractButton::mousePressEvent(event);
}

void ColorButton::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  MakePictures();
}
