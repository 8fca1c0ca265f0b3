// The window's identity on the desktop: its X11 class "quillet", matched by the desktop
// file's StartupWMClass. Qt would capitalise the application name there.
#pragma once

class QWidget;

namespace quillet::gui {

// True when the X server named by DISPLAY accepts this client (authorisation included), or
// when there is no X11 to check (a Wayland display or another Qt platform).
bool XDisplayAcceptsClient();

// Sets WM_CLASS of the (native) window to "quillet", "quillet"; nothing off X11.
void SetDesktopIdentity(QWidget* window);

}  // namespace quillet::gui
