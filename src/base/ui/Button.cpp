/*
 * Paints the whole button itself, a flat colour with the text on it, so that nothing of the
 * style's own frame shows.
 */
#include "base/ui/Button.h"

#include <QMouseEvent>
#include <QPainter>

Button::Button(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setFocusPolicy(Qt::NoFocus);
  QFont font("times");
  font.setPointSize(8);
  setFont(font);
}

void Button::SetSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void Button::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor background = selected_ ? QColor(220, 0, 0) : QColor(0, 0, 200);
  // While held down the colour is darkened by a factor of 1.3, so a press shows in either state.
  painter.fillRect(rect(), isDown() ? background.darker(130) : background);
  painter.setPen(Qt::white);
  painter.setFont(font());
  const QFontMetrics metrics(font());
  // drawText wants the baseline; adding the ascent puts the top of the text 5 pixels down.
  painter.drawText(1, 5 + metrics.ascent(), text());
}

void Button::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    emit rightClicked();
    return;
  }
  QPushButton::mousePressEvent(event);
}
