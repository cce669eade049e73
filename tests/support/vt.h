// A small terminal emulator for tests: it understands the controls that
// the screen's renderer may send (cursor moves, erasing, SGR colours,
// autowrap, BEL) and notes every other control it meets.
#ifndef LSTCHK_TESTS_SUPPORT_VT_H
#define LSTCHK_TESTS_SUPPORT_VT_H

#include <string>
#include <vector>

namespace lstchk::testing {

struct VtCell {
  char32_t glyph = U' ';
  int foreground = -1;  // SGR colour number (30-37, 90-97), -1 for default
  int background = -1;  // 40-47 or 100-107, -1 for default
  bool blink = false;
};

struct VtScreen {
  VtScreen(int rows, int columns);
  int rows;
  int columns;
  std::vector<VtCell> cells;
  int row = 1;
  int column = 1;
  bool autowrap = true;
  bool wrapPending = false;
  VtCell pen;  // the current colours; its glyph is unused
  int bells = 0;
  std::vector<std::string> unknown;  // controls not understood, as sent

  const VtCell& At(int r, int c) const { return cells[(r - 1) * columns + (c - 1)]; }
};

void Feed(VtScreen& vt, const std::string& bytes);

// The cells of a pane read back as text (tmux capture-pane -e -p), one row
// to a line, fed row by row so that the rows stay apart whatever the lines
// hold.
VtScreen PaneRows(const std::string& pane, int rows, int columns);

// The CGA attribute byte that the cell's colours stand for; -1 when they
// are the terminal's default colours.
int CgaAttribute(const VtCell& cell);

}  // namespace lstchk::testing

#endif
