#pragma once

#include <QWidget>

class PulseDrawing;

// The stimulation editor's protocol drawing: paints the editor's current PulseDrawing, 380 x 170 pixels.
class PulseDrawWnd : public QWidget {
  Q_OBJECT

 public:
  explicit PulseDrawWnd(const PulseDrawing& drawing, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const PulseDrawing& drawing_;
};
