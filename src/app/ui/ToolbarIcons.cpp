/*
 * Paints each toolbar picture with vector calls on a transparent square pixmap and wraps it in a
 * QIcon. Icon prepares the painter and hands it to Draw, which picks the shapes by the enum value.
 * Page and Arrow are shared by several pictures and draw with whatever pen is set at that moment,
 * so a picture has to choose its pen before calling them. Coordinates are pixels of the 24 by 24
 * square with y growing downwards, so a smaller y is higher up.
 */
#include "app/ui/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>

namespace {

constexpr int kSize = 24;

void Page(QPainter& p, const QRectF& r) {
  p.setBrush(Qt::white);
  p.drawRect(r);
}

// The head is built from the unit vector u along the shaft and its normal n: the tip is at to, and
// the base corners lie 5 back and 4 to either side. From (12, 21) to (12, 4), u is (0, -1) and n
// is (1, 0), so the corners are (16, 9) and (8, 9).
void Arrow(QPainter& p, QPointF from, QPointF to) {
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double length = std::hypot(d.x(), d.y());
  // Two equal points give no direction, and the division below needs a length above zero.
  if (length <= 0) return;
  const QPointF u = d / length;
  const QPointF n(-u.y(), u.x());
  QPolygonF head;
  head << to << to - u * 5 + n * 4 << to - u * 5 - n * 4;
  // Filling with the pen's colour makes head and shaft match; the brush stays changed for whatever
  // the caller draws next.
  p.setBrush(p.pen().color());
  p.drawPolygon(head);
}

void Draw(QPainter& p, ToolbarIcons::Picture picture) {
  using P = ToolbarIcons::Picture;
  const QColor ink(30, 30, 30);
  const QColor blue(0, 100, 255);
  const QColor red(200, 0, 0);
  p.setPen(QPen(ink, 1.5));
  switch (picture) {
    case P::New: {
      QPolygonF sheet;
      sheet << QPointF(5, 3) << QPointF(15, 3) << QPointF(19, 7) << QPointF(19, 21) << QPointF(5, 21);
      p.setBrush(Qt::white);
      p.drawPolygon(sheet);
      p.drawLine(QPointF(15, 3), QPointF(15, 7));
      p.drawLine(QPointF(15, 7), QPointF(19, 7));
      break;
    }
    case P::Open:
      p.setBrush(QColor(240, 200, 80));
      p.drawRect(QRectF(3, 8, 18, 12));
      p.drawRect(QRectF(3, 5, 7, 3));
      break;
    case P::Save:
      p.setBrush(blue);
      p.drawRect(QRectF(4, 4, 16, 16));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 4, 10, 6));
      p.drawRect(QRectF(7, 13, 10, 7));
      break;
    case P::Cut:
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(8, 17), 3, 3);
      p.drawEllipse(QPointF(16, 17), 3, 3);
      p.drawLine(QPointF(10, 15), QPointF(17, 3));
      p.drawLine(QPointF(14, 15), QPointF(7, 3));
      break;
    case P::Copy:
      Page(p, QRectF(4, 3, 11, 14));
      Page(p, QRectF(9, 7, 11, 14));
      break;
    case P::Paste:
      p.setBrush(QColor(180, 130, 60));
      p.drawRect(QRectF(4, 5, 13, 16));
      p.setBrush(ink);
      p.drawRect(QRectF(8, 3, 5, 3));
      Page(p, QRectF(10, 10, 10, 11));
      break;
    case P::Print:
      Page(p, QRectF(7, 3, 10, 7));
      p.setBrush(QColor(160, 160, 160));
      p.drawRect(QRectF(3, 10, 18, 8));
      Page(p, QRectF(7, 15, 10, 6));
      break;
    case P::Undo: {
      QPainterPath path;
      path.moveTo(8, 10);
      path.cubicTo(14, 4, 22, 9, 18, 18);
      p.setBrush(Qt::NoBrush);
      p.drawPath(path);
      Arrow(p, QPointF(11, 8), QPointF(6, 12));
      break;
    }
    case P::About:
      p.setBrush(blue);
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.setPen(QPen(Qt::white, 2.5));
      p.drawPoint(QPointF(12, 7));
      p.drawLine(QPointF(12, 10.5), QPointF(12, 17));
      break;
    case P::Settings:
      p.setBrush(QColor(150, 150, 150));
      for (int i = 0; i < 8; ++i) {
        // Each tooth is drawn pointing up from the centre and turned by 45 degrees times i.
        // Without save and restore the shifts and turns would add up from one tooth to the next.
        p.save();
        p.translate(12, 12);
        p.rotate(45.0 * i);
        p.drawRect(QRectF(-1.5, -10, 3, 5));
        p.restore();
      }
      // Drawn after the teeth to cover their inner ends: they reach from 5 to 10 pixels off the
      // centre, and this disc has a radius of 6.
      p.drawEllipse(QPointF(12, 12), 6, 6);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
      break;
    case P::StimulationPulses: {
      p.setPen(QPen(red, 2));
      QPolygonF pulse;
      pulse << QPointF(2, 17) << QPointF(7, 17) << QPointF(7, 6) << QPointF(15, 6) << QPointF(15, 17)
            << QPointF(22, 17);
      p.drawPolyline(pulse);
      break;
    }
    case P::DoubleGain:
    case P::HalfGain: {
      p.setPen(QPen(blue, 1.5));
      QPainterPath wave;
      const double amplitude = picture == P::DoubleGain ? 8 : 3;
      wave.moveTo(2, 12);
      // One period is 10 pixels, so x from 2 to 22 holds two full waves. The sine is subtracted
      // because y grows downwards: with amplitude 8, x = 5 gives about 12 - 7.6 = 4.4, near the
      // top.
      for (int x = 2; x <= 22; ++x) wave.lineTo(x, 12 - amplitude * std::sin((x - 2) * 3.14159 / 5));
      p.setBrush(Qt::NoBrush);
      p.drawPath(wave);
      break;
    }
    case P::ShiftUp:
      p.setPen(QPen(ink, 2));
      Arrow(p, QPointF(12, 21), QPointF(12, 4));
      break;
    case P::ShiftDown:
      p.setPen(QPen(ink, 2));
      Arrow(p, QPointF(12, 3), QPointF(12, 20));
      break;
    case P::LoadSettings:
    case P::SaveSettings: {
      p.setBrush(QColor(150, 150, 150));
      p.drawRect(QRectF(3, 13, 18, 8));
      p.setPen(QPen(picture == P::LoadSettings ? blue : red, 2));
      if (picture == P::LoadSettings)
        Arrow(p, QPointF(12, 2), QPointF(12, 12));
      else
        Arrow(p, QPointF(12, 12), QPointF(12, 2));
      break;
    }
  }
}

}  // namespace

QIcon ToolbarIcons::Icon(Picture picture) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  Draw(painter, picture);
  // Painting has to be finished before the pixmap is handed to the icon.
  painter.end();
  return QIcon(pixmap);
}
