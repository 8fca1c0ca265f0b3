// The window's geometry: the first showing, the two display modes and the switch between
// them, keeping the window on the screen, topmost, and the geometry kept at exit.
#include <QGroupBox>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "app/gui/main_window.h"
#include "app/gui/preview_pane.h"
#include "app/settings/ini_store.h"
#include "app/window/settings_schema.h"
#include "app/window/window_layout.h"

namespace quillet::gui {
namespace {

// How often and how long the window looks for the frame the window manager reports.
constexpr int kFrameCheckIntervalMs = 100;
constexpr int kFrameChecks = 50;

Rect RectOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
QRect QRectOf(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

}  // namespace

double MainWindow::Dpi() const { return logicalDpiX() > 0 ? logicalDpiX() : 96.0; }

QSize MainWindow::ScaledSize(int width96, int height96) const {
  return QSize(ScaleLength(width96, Dpi()), ScaleLength(height96, Dpi()));
}

void MainWindow::FormShow() {
  IniStore& store = model_.MainStore();
  RestoreWindowSettings(model_, store);
  const WindowGeometry geometry = ReadWindowGeometry(store, model_.Compact);
  move(geometry.left, geometry.top);
  SetMinimumSizeOfMode();
  resize(ScaledSize(geometry.width, geometry.height));
  TopMostCheckClick();
  ApplyLayout();
  Refresh();
  show();
  shown_ = true;
  KeepOnScreen();
  WatchFrameUntilReported(kFrameChecks);
}

void MainWindow::SetMinimumSizeOfMode() {
  const Size minimum = MinimumWindowSize(model_.Compact);
  QSize size = ScaledSize(minimum.width, minimum.height);
  if (model_.PreviewShown && !model_.Compact)
    size.rwidth() += ScaleLength(kLeastPreviewWidth, Dpi()) + splitter_->handleWidth();
  setMinimumSize(size);
}

void MainWindow::ApplyLayout() {
  const bool compact = model_.Compact;
  const double dpi = Dpi();
  statusBar()->setVisible(!compact);
  splitter_->setVisible(!compact);
  pages_->setVisible(!compact);
  convBtnC_->setVisible(compact);
  const QSize client = central_->size();
  if (compact) {
    const Size panelButtons = PanelButtonsSize();
    if (inputGroup_->parentWidget() != central_) {
      inputGroup_->setParent(central_);
      inputGroup_->show();
    }
    const CompactPlaces places =
        CompactLayout({client.width(), client.height()}, {convBtnC_->sizeHint().width(), convBtnC_->sizeHint().height()},
                      panelButtons, dpi);
    inputGroup_->setGeometry(QRectOf(places.group));
    convBtnC_->setGeometry(QRectOf(places.startButton));
    buttonPanel_->setGeometry(QRectOf(places.panel));
  } else {
    if (inputGroup_->parentWidget() != inputTabTop_) {
      static_cast<QVBoxLayout*>(inputTabTop_->layout())->insertWidget(0, inputGroup_, 1);
      inputGroup_->show();
    }
    // The tabs keep the width of the window without the preview; the preview takes the rest.
    const int pagesWidth = ScaleLength(MinimumWindowSize(false).width, dpi);
    pages_->setMinimumWidth(pagesWidth);
    if (model_.PreviewShown && preview_->isHidden()) previewWidthDue_ = true;
    preview_->setVisible(model_.PreviewShown);
    splitter_->setGeometry(central_->rect());
    // The pane gets its width once the window has grown to hold it (a window manager answers
    // a resize some time later), or what there is when the screen is narrower.
    const int room = client.width() - pagesWidth - splitter_->handleWidth();
    if (model_.PreviewShown && previewWidthDue_ && room >= ScaleLength(kLeastPreviewWidth, dpi)) {
      const int pane = std::min(room, ScaleLength(model_.PreviewWidth, dpi));
      splitter_->setSizes({client.width() - pane - splitter_->handleWidth(), pane});
      previewWidthDue_ = false;
    }
  }
  PlacePanel();
  buttonPanel_->raise();
  PlaceListButtons();
}

// The two small buttons side by side.
Size MainWindow::PanelButtonsSize() const {
  return {menuBtn_->sizeHint().width() + compactBtn_->sizeHint().width(),
          std::max(menuBtn_->sizeHint().height(), compactBtn_->sizeHint().height())};
}

// The panel of the two small buttons at the right end of the tab strip, in normal mode.
void MainWindow::PlacePanel() {
  if (model_.Compact) return;
  const double dpi = Dpi();
  const QRect strip = pages_->tabBar()->geometry();
  const Rect panel = NormalPanelPlace(pages_->width(), strip.top(), PanelButtonsSize(), dpi);
  // The tabs share the strip left of the panel.
  pages_->tabBar()->setProperty("reservedWidth", panel.width + ScaleLength(4, dpi));
  buttonPanel_->setGeometry(QRectOf(panel).translated(0, std::max(0, (strip.height() - panel.height) / 2)));
}

void MainWindow::PlaceListButtons() {
  const bool compact = model_.Compact;
  const auto places = ListButtonPlaces(compact);
  ButtonControl* controls[] = {&model_.AddBtn, &model_.InputBtn, &model_.PasteBtn, &model_.DelBtn,
                               &model_.ClrBtn, &model_.SortBtn,  &model_.UpItemBtn, &model_.DowItemBtn};
  const double dpi = Dpi();
  const int height = listButtonRow_->height();
  const int rowWidth = listButtonRow_->width();
  for (int i = 0; i < kListButtonCount; ++i) {
    controls[i]->caption = Text(places[size_t(i)].caption);
    QPushButton* button = listButtons_[size_t(i)];
    button->setText(ToQ(controls[i]->caption));
    const int left = ScaleLength(places[size_t(i)].left, dpi), width = ScaleLength(places[size_t(i)].width, dpi);
    button->setGeometry(left, 0, width, height);
    button->setVisible(ListButtonShown(i, left + width, rowWidth));
  }
}

void MainWindow::CompactBtnClick() {
  IniStore& store = model_.MainStore();
  const bool leaving = model_.Compact;
  WindowGeometry left = ReadWindowGeometry(store, leaving);
  left.width = UnscaleLength(width(), Dpi());
  left.height = UnscaleLength(height(), Dpi());
  left.left = x();
  left.top = y();
  WriteWindowGeometry(store, left, leaving);
  const WindowGeometry entering = ReadWindowGeometry(store, !leaving);
  const QSize size = ScaledSize(entering.width, entering.height);
  model_.Compact = !leaving;

  const QRect frame = frameGeometry();
  const QSize frameExtra = frame.size() - this->size();
  const Rect bounds = KeepCorner(RectOf(frame), size.width() + frameExtra.width(), size.height() + frameExtra.height(),
                                 AnchorOfIndex(model_.CmpPosCombo.itemIndex));
  // The window is kept on the screen once it has its new bounds, not half-way there.
  keepingOnScreen_ = true;
  setMinimumSize(0, 0);
  resize(size);
  move(bounds.left, bounds.top);
  SetMinimumSizeOfMode();
  ApplyLayout();
  keepingOnScreen_ = false;
  KeepOnScreen();
}

void MainWindow::KeepOnScreen() {
  if (!shown_ || keepingOnScreen_ || QGuiApplication::screens().size() != 1) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  FrameMargins margins;
  if (const QWindow* native = windowHandle()) {
    const QMargins m = native->frameMargins();
    margins = {m.left(), m.top(), m.right(), m.bottom()};
  }
  const QRect client = geometry();
  const Rect frame = FrameOnScreen(RectOf(client), margins, RectOf(screen->geometry()));
  // The client area is placed, not the frame: Qt would place a frame by the margins it knew
  // when it last looked, which may be none.
  const QPoint place(frame.left + margins.left, frame.top + margins.top);
  if (place == client.topLeft()) return;
  keepingOnScreen_ = true;
  setGeometry(QRect(place, client.size()));
  keepingOnScreen_ = false;
}

void MainWindow::WatchFrameUntilReported(int triesLeft) {
  // The window manager tells the frame's size some time after the window is mapped, and no
  // event says when: the window looks again until it knows, then keeps the frame on the screen.
  QTimer::singleShot(kFrameCheckIntervalMs, this, [this, triesLeft] {
    KeepOnScreen();
    const QWindow* native = windowHandle();
    const bool reported = native && !native->frameMargins().isNull();
    if (!reported && triesLeft > 1) WatchFrameUntilReported(triesLeft - 1);
  });
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  ApplyLayout();
  KeepOnScreen();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  KeepOnScreen();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The window asks for no maximise button (the hints Qt gives the window manager), but some
  // window managers draw one anyway, or maximise on a double click of the title bar: the
  // window takes back its own size.
  if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMaximized)) return;
  const QRect normal = normalGeometry();
  QTimer::singleShot(0, this, [this, normal] {
    setWindowState(windowState() & ~Qt::WindowMaximized);
    if (normal.isValid()) setGeometry(normal);
  });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == listButtonRow_) PlaceListButtons();
    if (watched == central_) ApplyLayout();
    if (watched == pages_) PlacePanel();
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::TopMostCheckClick() {
  const bool on = model_.TopMostCheck.checked;
  if (on == bool(windowFlags() & Qt::WindowStaysOnTopHint)) return;
  const Qt::WindowFlags flags = windowFlags() ^ Qt::WindowStaysOnTopHint;
  // QWidget::setWindowFlags would make a new native window (a blink, and a new place). The
  // native window takes the new flag as a change of its state, which the window manager
  // applies to the window as it is; the widget only records the flag.
  overrideWindowFlags(flags);
  if (QWindow* native = windowHandle()) native->setFlags(flags);
}

void MainWindow::SaveGeometry() {
  WindowGeometry geometry;
  geometry.left = x();
  geometry.top = y();
  geometry.width = UnscaleLength(width(), Dpi());
  geometry.height = UnscaleLength(height(), Dpi());
  WriteWindowGeometry(model_.MainStore(), geometry, model_.Compact);
}

}  // namespace quillet::gui
