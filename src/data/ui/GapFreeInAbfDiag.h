#pragma once

#include <QDialog>

class QRadioButton;

// "Export Gap free in abf file": a gap-free series as many traces or as 1 trace. Only an OK button: closing
// the box in any way leaves the choice shown.
class GapFreeInAbfDiag : public QDialog {
  Q_OBJECT

 public:
  GapFreeInAbfDiag(bool asOneTrace, QWidget* parent = nullptr);
  bool AsOneTrace() const;

  // Shows the box modally and gives the choice it was left with.
  static bool Ask(bool asOneTrace, QWidget* parent);

 private:
  QRadioButton* manyTraces_;
  QRadioButton* oneTrace_;
};
