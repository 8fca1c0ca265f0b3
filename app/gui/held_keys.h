// Keys held down from before a message box opened must not answer it. Someone who holds Esc
// to stop a job would otherwise close the box that says so before it can be read: the key's
// repeats arrive at the box. A repeat is told by Qt's flag where the platform sets it, else by
// the key being down already, or by a release of the same key just before it (an X server
// repeats a key as release-press pairs, which Qt does not always recognise).
#pragma once

class QWidget;

namespace quillet::gui {

// Starts following the keyboard for the boxes, before any key a box must ignore is pressed,
// ahead of the application's other event filters (so that it sees the keys they discard).
void FollowKeys();

// Makes `box` (while it lives) deaf to the keys held down from before: their repeats and their
// release go nowhere. A key pressed anew while the box is open works as usual.
void IgnoreKeysHeldBefore(QWidget* box);

}  // namespace quillet::gui
