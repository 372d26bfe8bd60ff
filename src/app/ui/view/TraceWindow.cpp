#include "app/ui/view/TraceWindow.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>

TraceWindow::TraceWindow(int channel, QWidget* parent) : QWidget(parent), channel_(channel) {
  setObjectName(QString("TraceWindow%1").arg(channel));
  setAttribute(Qt::WA_OpaquePaintEvent);
  canvas_.SetChangeHandler([this](const QRect& rect) { update(rect); });
  canvas_.SetScalingHandler([this] {
    if (numbers_ != nullptr) numbers_->hide();
  });
}

void TraceWindow::ShowNumbers(const QString& text) {
  if (numbers_ == nullptr) {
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
}

void TraceWindow::resizeEvent(QResizeEvent*) {
  canvas_.Resize(size());
  if (numbers_ != nullptr) numbers_->setGeometry(rect());
}
