#include "app/gui/app_icon.h"

#include <QPainter>

namespace quillet::gui {

// The program's icon as the desktop shows it: the packaged pictures, built into the program
// so that the window has them also when run from the build tree.
QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/quillet-%1.png").arg(size), QSize(size, size));
  return icon;
}

QPixmap AppIconPixmap(int size, qreal devicePixelRatio) {
  return AppIcon().pixmap(QSize(size, size), devicePixelRatio);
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
