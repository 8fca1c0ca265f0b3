/*
 * Stateless integer arithmetic for a drag: the caller passes the current geometry each time and
 * feeds the scroll step into the new top index.
 */
#include "app/window/list_drag.h"

#include <algorithm>

namespace quillet {

int DragScrollStep(int y, int clientHeight, int itemHeight, int topIndex) {
  // With rows 16 high, y = 11 scrolls up and y = 12 does not.
  if (topIndex > 0 && y < itemHeight - 4) return y > 0 ? -1 : -2;
  if (y <= clientHeight - itemHeight + 4) return 0;
  return y < clientHeight ? 1 : 2;
}

int ScrolledTopIndex(int topIndex, int step, int maxTopIndex) {
  return std::clamp(topIndex + step, 0, std::max(0, maxTopIndex));
}

MarkerEdge DropMarkerEdge(int focusedRow, int targetRow) {
  return focusedRow >= 0 && focusedRow < targetRow ? MarkerEdge::kBottom : MarkerEdge::kTop;
}

int DropMarkerY(int rowTop, int rowHeight, MarkerEdge edge) {
  return edge == MarkerEdge::kBottom ? rowTop + rowHeight - kMarkerThickness : rowTop;
}

}  // namespace quillet
