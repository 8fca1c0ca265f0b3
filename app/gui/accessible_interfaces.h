// What a screen reader is told beyond Qt's own answers: a combo box is named by its label and
// gives its entry as its value (Qt on Linux names it by its entry); a label marked as the
// status text gives the text as its value and as text, whatever its name; named popup menus
// are children of the application beside its windows, so that they are in the
// accessibility tree and not orphans. The window uses these; they know nothing of it.
#pragma once

class QAccessibleEvent;
class QLabel;
class QString;

namespace quillet::gui {

// Installs the interfaces above, once; before anything asks for the application's interface
// (the accessibility bridge does as soon as it starts).
void InstallAccessibleInterfaces();

// Marks `label` as a status text, before anything asks for its accessible interface.
void MarkStatusText(QLabel* label);

// Tells assistive technology that the status text changed from `before` to its text now.
void AnnounceStatusText(QLabel* status, const QString& before);

// Where announcements go: QAccessible::updateAccessibility, which passes them on only while a
// screen reader listens; a test puts a recorder here. Null puts the default back.
using AccessibleEventSink = void (*)(QAccessibleEvent* event);
void SetAccessibleEventSink(AccessibleEventSink sink);

}  // namespace quillet::gui
