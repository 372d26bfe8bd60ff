#include "app/ui/DigIOButton.h"

#include <QMouseEvent>

DigIOButton::DigIOButton(int line, QWidget* parent) : QCheckBox(QString::number(line), parent), line_(line) {
  setObjectName(QString("Digital output %1").arg(line));
  setFocusPolicy(Qt::NoFocus);
}

void DigIOButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QCheckBox::mousePressEvent(event);
  event->accept();
  emit lineClicked(line_);
}

void DigIOButton::mouseReleaseEvent(QMouseEvent* event) {
  // The press has done everything; the toolkit's own toggle on release would undo the shown state.
  if (event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  QCheckBox::mouseReleaseEvent(event);
}
