// The window's geometry without a display: lengths in 1/96 inch scaled to the screen, the
// list buttons of both display modes, the compact layout, the switch between the modes that
// keeps one corner of the window in place, and keeping the window on the screen.
#pragma once

#include <array>

#include "util/text.h"

namespace quillet {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool operator==(const Rect&) const = default;
};

struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

// A length in 1/96 inch as pixels at `dpi` (value × dpi / 96, rounded to the nearest), and back.
int ScaleLength(int length96, double dpi);
int UnscaleLength(int pixels, double dpi);

// The smallest window of each mode, in 1/96 inch; also the default sizes of "General".
Size MinimumWindowSize(bool compact);

// The corner that stays in place when the display mode switches: the entries of
// "表示切り替えの基点" in their order ("左上", "右上", "右下", "左下").
enum class Anchor { kTopLeft, kTopRight, kBottomRight, kBottomLeft };
// The anchor of a combo index; nothing chosen (or an unknown index) keeps the top left.
Anchor AnchorOfIndex(int comboIndex);
// The new bounds of a window of size `width` × `height` that keeps the anchor corner of `old`.
Rect KeepCorner(const Rect& old, int width, int height, Anchor anchor);

// Moves the window (never resizes it) so that it lies on the screen: a right edge beyond the
// screen's moves it left, else a left edge before the screen's moves it right; the same for
// bottom and top. A window larger than the screen ends with its left (top) edge on the screen's.
Rect KeepOnScreen(const Rect& window, const Rect& screen);

// The frame a window manager draws around a client area, each side's width as it has
// reported them so far: all zero until it has (or when it draws none).
struct FrameMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Reported() const { return left != 0 || top != 0 || right != 0 || bottom != 0; }
  bool operator==(const FrameMargins&) const = default;
};

// Where the frame of the window whose client area is `client` must go so that it lies on the
// screen, title bar first: the client area widened by `margins`, kept on the screen. A window
// manager reports the frame some time after the window is shown, so that a check before the
// report sees the client area alone (at 0,0 it passes, with the title bar above the screen);
// the window checks again until the margins are reported.
Rect FrameOnScreen(const Rect& client, const FrameMargins& margins, const Rect& screen);

// The eight buttons under the input list: caption and place in 1/96 inch, left to right
// (追加, 入力, 貼付, 解除, クリア, ソート, 上へ, 下へ).
struct ListButtonPlace {
  TextView caption;
  int left = 0;
  int width = 0;
};
inline constexpr int kListButtonCount = 8;
std::array<ListButtonPlace, kListButtonCount> ListButtonPlaces(bool compact);
// A button is hidden when its right edge would lie outside the group: a narrow window shows
// the buttons that fit whole and no cut-off one. The first three (add, type, paste) always
// show, since a list without them cannot be filled.
bool ListButtonShown(int index, int rightEdge, int groupWidth);

// The places of the window's parts in compact mode, in pixels of the client area. The input
// group fills the client area but for the start button's column; the start button sits at
// the bottom right and the panel of the two small buttons at the top right, 2 from the edges.
struct CompactPlaces {
  Rect group, startButton, panel;
};
CompactPlaces CompactLayout(Size client, Size startButton, Size panelButtons, double dpi);
// The panel's place in normal mode: on the tab strip, 2 from its right end, as wide as its two
// buttons plus 8.
Rect NormalPanelPlace(int tabStripRight, int tabStripTop, Size panelButtons, double dpi);

// The caption and hint of the mode switch button, which names the mode it leads to.
struct CompactButtonFace {
  TextView caption, hint;
};
CompactButtonFace CompactButtonFaceOf(bool compact);

// The help context of each tab, in display order; 0 for any other index.
int TabHelpContext(int tabIndex);

}  // namespace quillet
