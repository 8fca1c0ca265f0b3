// What a screen reader is told about the window beyond Qt's own answers: a combo box is named
// by its label and gives its entry as its value (Qt on Linux names it by its entry); the
// status text is named "状態" and gives the text as its value and as text; the window's popup
// menus (tool, macro and list menus) are children of the application beside the window, so
// that they are in the accessibility tree and not orphans.
#pragma once

class QAccessibleEvent;
class QLabel;
class QString;

namespace quillet::gui {

// Installs the interfaces above, once; before anything asks for the application's interface
// (the accessibility bridge does as soon as it starts).
void InstallAccessibleInterfaces();

// Tells assistive technology that the status text changed from `before` to its text now.
void AnnounceStatusText(QLabel* status, const QString& before);

// Where announcements go: QAccessible::updateAccessibility, which passes them on only while a
// screen reader listens; a test puts a recorder here. Null puts the default back.
using AccessibleEventSink = void (*)(QAccessibleEvent* event);
void SetAccessibleEventSink(AccessibleEventSink sink);

}  // namespace quillet::gui
