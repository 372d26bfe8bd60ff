#pragma once

#include <QCheckBox>

// One check button of the front panel's digital outputs, labelled with its line. Its check mark only shows the
// line's state: a left button press asks for the line to be toggled (lineClicked), and the owner sets the mark.
class DigIOButton : public QCheckBox {
  Q_OBJECT

 public:
  DigIOButton(int line, QWidget* parent = nullptr);
  int Line() const { return line_; }

 signals:
  void lineClicked(int line);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int line_;
};
