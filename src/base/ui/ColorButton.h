#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A bitmap toggle button: one picture while pushed, another while released. Setting the state changes the
// picture at once. A right click is announced apart.
class ColorButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Style {
    Toggle,  // a labelled key that lights up green while pushed
    Lamp,    // a round lamp that lights up red
  };

  ColorButton(const QString& label, Style style, QWidget* parent = nullptr);

  void SetState(bool pushed);
  bool State() const { return pushed_; }
  QSize sizeHint() const override;

 signals:
  void rightClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void MakePictures();

  Style style_;
  bool pushed_ = false;
  QPixmap pushedPicture_;
  QPixmap releasedPicture_;
};
