#include "screen/renderer.h"

#include <algorithm>
#include <cstring>

#include "screen/cp437.h"
#include "textio/clock.h"

namespace lstchk {

namespace {

// The ANSI colour number of each CGA colour (blue, green, cyan, red,
// magenta, brown, grey after black).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out += digits[--length];
}

int Foreground(int attribute) {
  const int colour = attribute & 15;
  return colour < 8 ? 30 + kAnsiColour[colour] : 90 + kAnsiColour[colour - 8];
}

int Background(int attribute) { return 40 + kAnsiColour[(attribute >> 4) & 7]; }

void MoveTo(Terminal& t, int row, int column) {
  std::string& out = t.frame;
  if (t.shownRow == row && t.shownColumn == column) return;
  if (t.shownRow == row && t.shownColumn > 0 && column > t.shownColumn) {
    out += "\x1b[";
    if (column - t.shownColumn > 1) AppendNumber(out, column - t.shownColumn);
    out += 'C';
  } else if (column == 1 && t.shownRow > 0 && (row == t.shownRow || row == t.shownRow + 1)) {
    out += row == t.shownRow ? "\r" : "\r\n";
  } else if (row == 1 && column == 1) {
    out += "\x1b[H";
  } else {
    out += "\x1b[";
    AppendNumber(out, row);
    out += ';';
    AppendNumber(out, column);
    out += 'H';
  }
  t.shownRow = row;
  t.shownColumn = column;
}

// Without colours (NO_COLOR) no SGR code goes out at all: the cells keep
// the terminal's own colours.
void SetAttribute(Terminal& t, int attribute) {
  if (t.colour) AppendAttributeChange(t.frame, t.shownAttribute, attribute);
  t.shownAttribute = attribute;
}

// Blanks the whole terminal in attribute 7; every cell is then known.
void StartFullRedraw(Screen& screen) {
  Terminal& t = screen.terminal;
  // A glyph in the last column must not scroll. Sent with every full
  // redraw: the terminal may have been someone else's in between.
  t.frame += "\x1b[?7l";
  t.shownAttribute = -1;
  SetAttribute(t, 7);
  t.frame += "\x1b[2J";
  t.shown.assign(screen.cells.size(), Cell{});
  t.shownRow = 0;
  t.shownColumn = 0;
  t.fullRedraw = false;
  t.clearPending = false;
}

// Lets the terminal scroll as the grid did, so that the rows that moved
// need not be sent again: its last row is the grid's, also when it shows
// only the grid's last rows. Returns the first grid row that came in
// blank, or 0 when nothing scrolled.
int ApplyScrolls(Screen& screen) {
  Terminal& t = screen.terminal;
  const int n = t.pendingScrolls;
  if (t.height > screen.rows || t.width < kScreenColumns || n >= t.height) return 0;
  MoveTo(t, t.height, 1);
  SetAttribute(t, 7);
  t.frame.append(static_cast<size_t>(n), '\n');
  std::copy(t.shown.begin() + n * kScreenColumns, t.shown.end(), t.shown.begin());
  std::fill(t.shown.end() - n * kScreenColumns, t.shown.end(), Cell{});
  return screen.rows - n + 1;
}

// After a ClearScreen, the parts of a larger terminal that the grid does
// not cover are blanked too.
void EraseBeyondGrid(Screen& screen, int rows) {
  Terminal& t = screen.terminal;
  if (t.width > kScreenColumns) {
    for (int row = 1; row <= rows; ++row) {
      MoveTo(t, row, kScreenColumns + 1);
      SetAttribute(t, 7);
      t.frame += "\x1b[K";
    }
  }
  if (t.height > screen.rows) {
    MoveTo(t, screen.rows + 1, 1);
    SetAttribute(t, 7);
    t.frame += "\x1b[J";
  }
}

// A short run of unchanged cells between two changed ones is cheaper to
// send again than to skip with a cursor move (and keeps words whole).
void ResendGap(Terminal& t, const GlyphTable& glyphs, const Cell* cells, int column) {
  const int from = t.shownColumn;
  const int gap = column - from;
  const size_t moveLength = gap == 1 ? 3 : gap < 10 ? 4 : 5;
  size_t length = 0;
  for (int c = from; c < column; ++c) {
    const Cell cell = cells[c - 1];
    if (cell.attribute != t.shownAttribute) return;
    length += glyphs.glyph[cell.character].length;
    if (length > moveLength) return;
  }
  for (int c = from; c < column; ++c) {
    const GlyphBytes& g = glyphs.glyph[cells[c - 1].character];
    t.frame.append(g.bytes, g.length);
  }
  t.shownColumn = column;
}

// Sends the grid's rows from shift + 1 on to the terminal's rows from 1 on.
// Grid rows from `erasedFrom` on (0: none) were blanked by the terminal,
// which keeps only the background of an erased cell: every cell of theirs
// is sent, so that a blank shows in its own colours as a written one does.
void SendChangedCells(Screen& screen, int shift, int rows, int columns, int erasedFrom) {
  Terminal& t = screen.terminal;
  const GlyphTable& glyphs = t.utf8 ? Utf8GlyphTable() : AsciiGlyphTable();
  for (int row = 1; row <= rows; ++row) {
    const size_t base = static_cast<size_t>(row + shift - 1) * kScreenColumns;
    const Cell* cells = screen.cells.data() + base;
    Cell* shown = t.shown.data() + base;
    const bool erased = erasedFrom > 0 && row + shift >= erasedFrom;
    for (int column = 1; column <= columns; ++column) {
      const Cell cell = cells[column - 1];
      if (!erased && cell == shown[column - 1]) continue;
      if (t.shownRow == row && t.shownColumn > 0 && column > t.shownColumn)
        ResendGap(t, glyphs, cells, column);
      MoveTo(t, row, column);
      SetAttribute(t, cell.attribute);
      const GlyphBytes& g = glyphs.glyph[cell.character];
      t.frame.append(g.bytes, g.length);
      shown[column - 1] = cell;
      // In the last column the terminal's cursor stays put (no autowrap).
      t.shownColumn = column < t.width ? column + 1 : 0;
      if (t.shownColumn == 0) t.shownRow = 0;
    }
  }
}

}  // namespace

void AppendAttributeChange(std::string& out, int from, int to) {
  if (from == to) return;
  const size_t start = out.size();
  out += "\x1b[";
  auto part = [&out, start](int n) {
    if (out.size() > start + 2) out += ';';
    AppendNumber(out, n);
  };
  if (from < 0) {
    part(0);
    part(Foreground(to));
    part(Background(to));
    if (to & 128) part(5);
  } else {
    if ((from & 128) != (to & 128)) part(to & 128 ? 5 : 25);
    if ((from & 15) != (to & 15)) part(Foreground(to));
    if ((from & 0x70) != (to & 0x70)) part(Background(to));
  }
  out += 'm';
}

void NoteOutputWritten(Screen& screen) {
  Terminal& t = screen.terminal;
  t.outputShared = true;
  t.shownRow = 0;
  t.shownColumn = 0;
}

void RenderFrame(Screen& screen) {
  Terminal& t = screen.terminal;
  if (t.fd < 0 || t.failed) return;
  t.frame.clear();
  if (UpdateTerminalSize(t, false)) t.fullRedraw = true;
  if (t.shown.size() != screen.cells.size()) t.fullRedraw = true;
  // A terminal with fewer rows than the grid shows its last rows, where
  // the status bar, the line being answered and the cursor are.
  const int rows = std::min(screen.rows, t.height);
  const int shift = screen.rows - rows;
  const int columns = std::min(kScreenColumns, t.width);
  int erasedFrom = 0;
  if (t.fullRedraw) {
    StartFullRedraw(screen);
    erasedFrom = 1;
  } else {
    if (t.pendingScrolls > 0) erasedFrom = ApplyScrolls(screen);
    if (t.clearPending) EraseBeyondGrid(screen, rows);
  }
  t.pendingScrolls = 0;
  t.clearPending = false;
  SendChangedCells(screen, shift, rows, columns, erasedFrom);
  if (!t.frame.empty() || !t.outputShared) {
    MoveTo(t, std::clamp(screen.cursorRow - shift, 1, t.height),
           std::clamp(screen.cursorColumn, 1, t.width));
  }
  if (t.pendingBells > 0) t.frame += '\a';
  t.pendingBells = 0;
  if (!t.frame.empty()) SendToTerminal(t, t.frame);
  t.lastFrameNs = PreciseNow();
}

}  // namespace lstchk
