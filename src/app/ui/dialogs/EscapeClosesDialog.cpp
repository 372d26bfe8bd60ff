/*
 * Installs itself as event filter on the numeric boxes found at construction, so it must be
 * created after them; Escape then calls reject() and goes no further.
 */
#include "app/ui/dialogs/EscapeClosesDialog.h"

#include <QDialog>
#include <QKeyEvent>

#include "base/ui/QuarbelText.h"

EscapeClosesDialog::EscapeClosesDialog(QDialog& dialog) : QObject(&dialog), dialog_(dialog) {
  for (QuarbelText* field : dialog.findChildren<QuarbelText*>()) field->installEventFilter(this);
}

bool EscapeClosesDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
    return QObject::eventFilter(watched, event);
  dialog_.reject();
  return true;
}
