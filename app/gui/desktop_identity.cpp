/*
 * Probes the X server with a short-lived connection of its own, and writes WM_CLASS to a window
 * over Qt's connection. Without QUILLET_HAVE_XCB the probe answers true and the write does
 * nothing.
 */
#include "app/gui/desktop_identity.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>

#ifdef QUILLET_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace quillet::gui {

bool XDisplayAcceptsClient() {
#ifdef QUILLET_HAVE_XCB
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return true;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  // xcb_connect returns an object even when it fails, so the error has to be asked for separately.
  const bool accepted = connection && xcb_connection_has_error(connection) == 0;
  if (connection) xcb_disconnect(connection);
  return accepted;
#else
  return true;
#endif
}

void SetDesktopIdentity(QWidget* window) {
#ifdef QUILLET_HAVE_XCB
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  // Instance and class, each ended by a NUL.
  static const char kClass[] = "quillet\0quillet";
  const auto id = static_cast<xcb_window_t>(window->winId());
  // The length counts both NULs: 7 + 1 + 7 + 1 = 16 bytes.
  xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      sizeof kClass, kClass);
  xcb_flush(x11->connection());
#else
  static_cast<void>(window);
#endif
}

}  // namespace quillet::gui
