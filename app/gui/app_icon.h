// The program's icon (the packaged pictures) and the start button's image, painted at run time.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace quillet::gui {

QIcon AppIcon();
// The icon at `size` × `size` device-independent pixels.
QPixmap AppIconPixmap(int size, qreal devicePixelRatio);
QIcon StartIcon();

}  // namespace quillet::gui
