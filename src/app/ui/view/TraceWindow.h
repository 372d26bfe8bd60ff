#pragma once

#include <QWidget>
#include <functional>

#include "app/trace/CursorReadout.h"
#include "app/ui/view/QtTraceCanvas.h"

class QPlainTextEdit;

// One trace window of the main view: shows its canvas, the cursor readout over it (painted on top of the
// picture, never into it), and the numbers text box over it on request.
class TraceWindow : public QWidget {
  Q_OBJECT

 public:
  enum class Pointer { Move, Leave, Click, ClearMarks };

  TraceWindow(int channel, QWidget* parent = nullptr);

  int Channel() const { return channel_; }
  QtTraceCanvas& Canvas() { return canvas_; }
  // The read-only text box filling the window; hidden again when the scaling is recomputed.
  void ShowNumbers(const QString& text);
  bool NumbersShown() const;
  QPlainTextEdit* NumbersBox() const { return numbers_; }

  // The mouse in the window: moved to column x, gone, a left click (a mark) or a right click (marks cleared).
  void SetPointerHandler(std::function<void(Pointer, int x)> handler) { pointer_ = std::move(handler); }
  // What to draw over the picture, asked at every repaint.
  void SetOverlaySource(std::function<CursorReadout::Overlay()> source) { overlay_ = std::move(source); }
  CursorReadout::Overlay Overlay() const { return overlay_ ? overlay_() : CursorReadout::Overlay{}; }
  // Where the readout's box is drawn now (empty when none is).
  QRect ReadoutBox() const { return readoutBox_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void PaintOverlay(QPainter& painter, const CursorReadout::Overlay& overlay);
  void Point(Pointer pointer, int x);

  int channel_;
  QtTraceCanvas canvas_;
  QPlainTextEdit* numbers_ = nullptr;
  std::function<void(Pointer, int)> pointer_;
  std::function<CursorReadout::Overlay()> overlay_;
  QRect readoutBox_;
  bool overlayShown_ = false;
};
