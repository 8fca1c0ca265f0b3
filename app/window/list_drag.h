// Reordering the input list by dragging inside it, without a display: when the list scrolls
// under the pointer and by how much, and where the insertion marker goes.
#pragma once

namespace quillet {

// The scroll step (entries per tick of the 100 ms timer) for a pointer at `y` in the list's
// client area of height `clientHeight` with entries `itemHeight` high, the first shown entry
// being `topIndex`: -2 or -1 near the top of a scrolled list (-2 at or above its edge), 2 or 1
// near the bottom (2 at or below its edge), 0 in between, where the marker follows the pointer.
int DragScrollStep(int y, int clientHeight, int itemHeight, int topIndex);

// One tick of the scroll timer: the new first shown entry, kept within 0..maxTopIndex.
// The timer stops when it equals `topIndex`.
int ScrolledTopIndex(int topIndex, int step, int maxTopIndex);

// The marker is drawn at the bottom edge of the target entry when the focused entry lies above
// it (the dragged entries will land after the target), else at its top edge.
enum class MarkerEdge { kTop, kBottom };
MarkerEdge DropMarkerEdge(int focusedRow, int targetRow);

// The y of the marker's first line, for an entry whose top is `rowTop`; the marker is
// `kMarkerThickness` pixels thick and stays inside the entry.
inline constexpr int kMarkerThickness = 2;
int DropMarkerY(int rowTop, int rowHeight, MarkerEdge edge);

}  // namespace quillet
