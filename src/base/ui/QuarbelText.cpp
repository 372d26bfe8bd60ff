/*
 * Keeps a stored number and its displayed text in step around the user's typing. An edit sets
 * edited_, which keeps SetValue and ShowText from replacing the text while the box has the focus,
 * and tells Take that there is something to collect when the box is left.
 */
#include "base/ui/QuarbelText.h"

#include <QKeyEvent>

QuarbelText::QuarbelText(NumericField field, QWidget* parent) : QLineEdit(parent), field_(std::move(field)) {
  connect(this, &QLineEdit::textEdited, this, [this] { edited_ = true; });
  setText(QString::fromStdString(field_.Format(value_)));
}

void QuarbelText::SetValue(double value) {
  value_ = field_.Clamp(value);
  if (hasFocus() && edited_) return;
  setText(QString::fromStdString(field_.Format(value_)));
}

void QuarbelText::ShowText(const QString& text) {
  if (hasFocus() && edited_) return;
  setText(text);
}

void QuarbelText::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    // Leaving the box takes the value; it is taken here as well in case the focus cannot move.
    Take();
    if (parentWidget() != nullptr) parentWidget()->setFocus(Qt::OtherFocusReason);
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void QuarbelText::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  Take();
}

void QuarbelText::Take() {
  if (!edited_) return;
  // Cleared before the signal goes out: Return calls Take and then moves the focus, and the Take
  // of that focus loss must find nothing left to announce.
  edited_ = false;
  if (field_.GetKind() == NumericField::Kind::Text) {
    emit valueEntered(value_);
    return;
  }
  value_ = field_.Parse(text().toStdString(), value_);
  setText(QString::fromStdString(field_.Format(value_)));
  emit valueEntered(value_);
}
