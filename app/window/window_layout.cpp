/*
 * Computes places and sizes as plain numbers from the arguments alone, keeping no state between
 * calls. CompactLayout and NormalPanelPlace pass their 1/96 inch constants through ScaleLength
 * before combining them with pixel sizes, while MinimumWindowSize and ListButtonPlaces return
 * unscaled lengths that must be scaled before use as pixels. FrameOnScreen widens a client area to
 * its frame and leaves the moving to KeepOnScreen.
 */
#include "app/window/window_layout.h"

#include <cmath>

namespace quillet {
namespace {

constexpr int kEdgeGap = 2;              // the start button and the panel keep off the edges
constexpr int kStartButtonColumnGap = 10;

}  // namespace

int ScaleLength(int length96, double dpi) { return int(std::lround(length96 * dpi / 96.0)); }
// A dpi of zero or less returns the pixels unchanged instead of dividing by it. Rounding can lose
// a little: at 120 dpi a length of 1 scales to 1 pixel, and 2 to 3 pixels, which come back as 2.
int UnscaleLength(int pixels, double dpi) { return dpi > 0 ? int(std::lround(pixels * 96.0 / dpi)) : pixels; }

Size MinimumWindowSize(bool compact) { return compact ? Size{224, 110} : Size{600, 580}; }

Anchor AnchorOfIndex(int comboIndex) {
  switch (comboIndex) {
    case 1: return Anchor::kTopRight;
    case 2: return Anchor::kBottomRight;
    case 3: return Anchor::kBottomLeft;
    default: return Anchor::kTopLeft;
  }
}

Rect KeepCorner(const Rect& old, int width, int height, Anchor anchor) {
  const bool keepRight = anchor == Anchor::kTopRight || anchor == Anchor::kBottomRight;
  const bool keepBottom = anchor == Anchor::kBottomRight || anchor == Anchor::kBottomLeft;
  // With left 100 and width 600, keeping the right edge at 700 for a new width of 224 gives left
  // 476.
  return {keepRight ? old.Right() - width : old.left, keepBottom ? old.Bottom() - height : old.top, width, height};
}

Rect KeepOnScreen(const Rect& window, const Rect& screen) {
  Rect moved = window;
  if (moved.Right() > screen.Right()) moved.left = screen.Right() - moved.width;
  // Must follow the right-edge test: a 1200 wide window at 50 on a screen from 0 to 1000 is first
  // moved to -200, then back to 0.
  if (moved.left < screen.left) moved.left = screen.left;
  if (moved.Bottom() > screen.Bottom()) moved.top = screen.Bottom() - moved.height;
  if (moved.top < screen.top) moved.top = screen.top;
  return moved;
}

Rect FrameOnScreen(const Rect& client, const FrameMargins& margins, const Rect& screen) {
  const Rect frame{client.left - margins.left, client.top - margins.top, client.width + margins.left + margins.right,
                   client.height + margins.top + margins.bottom};
  return KeepOnScreen(frame, screen);
}

std::array<ListButtonPlace, kListButtonCount> ListButtonPlaces(bool compact) {
  static constexpr TextView kNormalCaptions[] = {u"追加(&A)...", u"入力(&B)...", u"貼付(&P)", u"解除",
                                                 u"クリア",      u"ソート",      u"上へ(&U)", u"下へ(&D)"};
  static constexpr TextView kCompactCaptions[] = {u"追", u"入", u"貼", u"除", u"消", u"並", u"↑", u"↓"};
  // The gap before each button; the first one's is its left edge.
  static constexpr int kNormalGaps[] = {8, 4, 4, 32, 4, 16, 4, 4};
  static constexpr int kCompactGaps[] = {4, 1, 1, 4, 1, 4, 1, 1};
  std::array<ListButtonPlace, kListButtonCount> places;
  int right = 0;
  for (int i = 0; i < kListButtonCount; ++i) {
    const int width = compact ? 28 : i < 3 ? 70 : 56;
    // Each gap counts from the previous button's right edge, so changing one shifts all later
    // buttons. In normal mode the third button ends at 226 and the fourth starts at 258.
    const int left = right + (compact ? kCompactGaps[i] : kNormalGaps[i]);
    places[size_t(i)] = {compact ? kCompactCaptions[i] : kNormalCaptions[i], left, width};
    right = left + width;
  }
  return places;
}

bool ListButtonShown(int index, int rightEdge, int groupWidth) { return index < 3 || rightEdge <= groupWidth; }

CompactPlaces CompactLayout(Size client, Size startButton, Size panelButtons, double dpi) {
  const int gap = ScaleLength(kEdgeGap, dpi);
  CompactPlaces places;
  places.startButton = {client.width - startButton.width - gap, client.height - startButton.height - gap,
                        startButton.width, startButton.height};
  // The column gap includes the button's own edge gap: at 96 dpi, 10 less 2 leaves 8 pixels
  // between group and button.
  places.group = {0, 0, client.width - startButton.width - ScaleLength(kStartButtonColumnGap, dpi), client.height};
  const int panelWidth = panelButtons.width + ScaleLength(2, dpi);
  places.panel = {client.width - panelWidth - gap, gap, panelWidth, panelButtons.height};
  return places;
}

Rect NormalPanelPlace(int tabStripRight, int tabStripTop, Size panelButtons, double dpi) {
  const int width = panelButtons.width + ScaleLength(8, dpi);
  return {tabStripRight - width - ScaleLength(kEdgeGap, dpi), tabStripTop, width, panelButtons.height};
}

CompactButtonFace CompactButtonFaceOf(bool compact) {
  return compact ? CompactButtonFace{u"▼", u"通常表示"} : CompactButtonFace{u"▲", u"コンパクト表示"};
}

int TabHelpContext(int tabIndex) {
  static constexpr int kContexts[] = {4, 5, 12, 6, 7};
  // The bound 5 must match the table's length.
  return tabIndex >= 0 && tabIndex < 5 ? kContexts[tabIndex] : 0;
}

}  // namespace quillet
