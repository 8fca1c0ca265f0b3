#include "app/gui/app_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace quillet::gui {

// A page with text lines and a quill across it.
QPixmap AppIconPixmap(int size, qreal devicePixelRatio) {
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 32.0, size / 32.0);
  painter.setPen(QPen(QColor(40, 60, 110), 1.2));
  painter.setBrush(QColor(250, 250, 245));
  painter.drawRoundedRect(QRectF(5, 2, 20, 28), 2, 2);
  painter.setPen(QPen(QColor(120, 130, 150), 1.5));
  for (int y = 8; y <= 24; y += 4) painter.drawLine(QPointF(9, y), QPointF(21, y));
  QPainterPath quill;
  quill.moveTo(29, 3);
  quill.cubicTo(22, 6, 16, 14, 13, 25);
  quill.cubicTo(19, 19, 25, 12, 29, 3);
  painter.setPen(QPen(QColor(20, 90, 160), 1));
  painter.setBrush(QColor(60, 140, 210));
  painter.drawPath(quill);
  painter.setPen(QPen(QColor(20, 40, 80), 1.5));
  painter.drawLine(QPointF(13, 25), QPointF(11, 29));
  return pixmap;
}

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(AppIconPixmap(size, 1.0));
  return icon;
}

// A green arrow to the right: start.
QIcon StartIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(QPen(QColor(20, 110, 40), 1));
    painter.setBrush(QColor(50, 170, 70));
    const QPointF arrow[] = {{3, 9}, {13, 9}, {13, 4}, {22, 12}, {13, 20}, {13, 15}, {3, 15}};
    painter.drawPolygon(arrow, 7);
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace quillet::gui
