#pragma once

#include <QPushButton>

// A text button painted blue, or red when selected, with its text in an 8-point "times" font. A right
// click is announced apart (the view opens the buttons' pop-up menus with it).
class Button : public QPushButton {
  Q_OBJECT

 public:
  explicit Button(const QString& text, QWidget* parent = nullptr);

  void SetSelected(bool selected);
  bool Selected() const { return selected_; }

 signals:
  void rightClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool selected_ = false;
};
