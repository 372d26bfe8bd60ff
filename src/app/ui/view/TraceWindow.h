#pragma once

#include <QWidget>

#include "app/ui/view/QtTraceCanvas.h"

class QPlainTextEdit;

// One trace window of the main view: shows its canvas, and the numbers text box over it on request.
class TraceWindow : public QWidget {
  Q_OBJECT

 public:
  TraceWindow(int channel, QWidget* parent = nullptr);

  int Channel() const { return channel_; }
  QtTraceCanvas& Canvas() { return canvas_; }
  // The read-only text box filling the window; hidden again when the scaling is recomputed.
  void ShowNumbers(const QString& text);
  bool NumbersShown() const;
  QPlainTextEdit* NumbersBox() const { return numbers_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int channel_;
  QtTraceCanvas canvas_;
  QPlainTextEdit* numbers_ = nullptr;
};
