#pragma once

#include <QObject>

class QDialog;

// Escape in one of a dialog's numeric boxes cancels the dialog, as it does elsewhere in the dialog: the box itself
// would only hand the focus on, which in a group box is the group's first box again.
class EscapeClosesDialog : public QObject {
  Q_OBJECT

 public:
  // Watches every numeric box the dialog holds now.
  explicit EscapeClosesDialog(QDialog& dialog);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QDialog& dialog_;
};
