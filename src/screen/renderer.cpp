#include "screen/renderer.h"

#include <algorithm>
#include <cstring>

#include "host/clock.h"
#include "screen/cp437.h"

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

void MoveTo(ShownScreen& s, int row, int column) {
  std::string& out = s.frame;
  if (s.row == row && s.column == column) return;
  if (s.row == row && s.column > 0 && column > s.column) {
    out += "\x1b[";
    if (column - s.column > 1) AppendNumber(out, column - s.column);
    out += 'C';
  } else if (column == 1 && s.row > 0 && (row == s.row || row == s.row + 1)) {
    out += row == s.row ? "\r" : "\r\n";
  } else if (row == 1 && column == 1) {
    out += "\x1b[H";
  } else {
    out += "\x1b[";
    AppendNumber(out, row);
    out += ';';
    AppendNumber(out, column);
    out += 'H';
  }
  s.row = row;
  s.column = column;
}

// The SGR sequence that changes the colours from attribute `from` (-1 for
// unknown) to `to`; nothing when they are equal.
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

// Without colours (NO_COLOR) no SGR code goes out at all: the cells keep
// the terminal's own colours.
void SetAttribute(Screen& screen, int attribute) {
  ShownScreen& s = screen.shown;
  if (screen.terminal.colour) AppendAttributeChange(s.frame, s.attribute, attribute);
  s.attribute = attribute;
}

// Blanks the whole terminal in attribute 7; every cell is then known.
void StartFullRedraw(Screen& screen) {
  ShownScreen& s = screen.shown;
  // A glyph in the last column must not scroll. Sent with every full
  // redraw: the terminal may have been someone else's in between.
  s.frame += "\x1b[?7l";
  s.attribute = -1;
  SetAttribute(screen, 7);
  s.frame += "\x1b[2J";
  s.cells.assign(screen.cells.size(), Cell{});
  s.row = 0;
  s.column = 0;
  s.fullRedraw = false;
  s.clearPending = false;
}

// Lets the terminal scroll as the grid did, so that the rows that moved
// need not be sent again: its last row is the grid's, also when it shows
// only the grid's last rows. Returns the first grid row that came in
// blank, or 0 when nothing scrolled.
int ApplyScrolls(Screen& screen) {
  const Terminal& t = screen.terminal;
  ShownScreen& s = screen.shown;
  const int n = s.pendingScrolls;
  if (t.height > screen.rows || t.width < kScreenColumns || n >= t.height) return 0;
  MoveTo(s, t.height, 1);
  SetAttribute(screen, 7);
  s.frame.append(static_cast<size_t>(n), '\n');
  std::copy(s.cells.begin() + n * kScreenColumns, s.cells.end(), s.cells.begin());
  std::fill(s.cells.end() - n * kScreenColumns, s.cells.end(), Cell{});
  return screen.rows - n + 1;
}

// After a ClearScreen, the parts of a larger terminal that the grid does
// not cover are blanked too.
void EraseBeyondGrid(Screen& screen, int rows) {
  const Terminal& t = screen.terminal;
  ShownScreen& s = screen.shown;
  if (t.width > kScreenColumns) {
    for (int row = 1; row <= rows; ++row) {
      MoveTo(s, row, kScreenColumns + 1);
      SetAttribute(screen, 7);
      s.frame += "\x1b[K";
    }
  }
  if (t.height > screen.rows) {
    MoveTo(s, screen.rows + 1, 1);
    SetAttribute(screen, 7);
    s.frame += "\x1b[J";
  }
}

// A short run of unchanged cells between two changed ones is cheaper to
// send again than to skip with a cursor move (and keeps words whole).
void ResendGap(ShownScreen& s, const GlyphTable& glyphs, const Cell* cells, int column) {
  const int from = s.column;
  const int gap = column - from;
  const size_t moveLength = gap == 1 ? 3 : gap < 10 ? 4 : 5;
  size_t length = 0;
  for (int c = from; c < column; ++c) {
    const Cell cell = cells[c - 1];
    if (cell.attribute != s.attribute) return;
    length += glyphs.glyph[cell.character].length;
    if (length > moveLength) return;
  }
  for (int c = from; c < column; ++c) {
    const GlyphBytes& g = glyphs.glyph[cells[c - 1].character];
    s.frame.append(g.bytes, g.length);
  }
  s.column = column;
}

// Sends the grid's rows from shift + 1 on to the terminal's rows from 1 on.
// Grid rows from `erasedFrom` on (0: none) were blanked by the terminal,
// which keeps only the background of an erased cell: every cell of theirs
// is sent, so that a blank shows in its own colours as a written one does.
void SendChangedCells(Screen& screen, int shift, int rows, int columns, int erasedFrom) {
  const Terminal& t = screen.terminal;
  ShownScreen& s = screen.shown;
  const GlyphTable& glyphs = t.utf8 ? Utf8GlyphTable() : AsciiGlyphTable();
  for (int row = 1; row <= rows; ++row) {
    const size_t base = static_cast<size_t>(row + shift - 1) * kScreenColumns;
    const Cell* cells = screen.cells.data() + base;
    Cell* shown = s.cells.data() + base;
    const bool erased = erasedFrom > 0 && row + shift >= erasedFrom;
    for (int column = 1; column <= columns; ++column) {
      const Cell cell = cells[column - 1];
      if (!erased && cell == shown[column - 1]) continue;
      if (s.row == row && s.column > 0 && column > s.column) ResendGap(s, glyphs, cells, column);
      MoveTo(s, row, column);
      SetAttribute(screen, cell.attribute);
      const GlyphBytes& g = glyphs.glyph[cell.character];
      s.frame.append(g.bytes, g.length);
      shown[column - 1] = cell;
      // In the last column the terminal's cursor stays put (no autowrap).
      s.column = column < t.width ? column + 1 : 0;
      if (s.column == 0) s.row = 0;
    }
  }
}

}  // namespace

void NoteOutputWritten(Screen& screen) {
  ShownScreen& s = screen.shown;
  s.outputShared = true;
  s.row = 0;
  s.column = 0;
}

void NoteScroll(Screen& screen) {
  if (HasTerminal(screen)) ++screen.shown.pendingScrolls;
}

void NoteBell(Screen& screen) {
  if (HasTerminal(screen)) ++screen.shown.pendingBells;
}

void NoteClear(Screen& screen) {
  if (!HasTerminal(screen)) return;
  ShownScreen& s = screen.shown;
  if (UpdateTerminalSize(screen.terminal, false)) s.fullRedraw = true;
  s.clearPending = true;
  s.pendingScrolls = 0;
}

void NoteFullRedraw(Screen& screen) { screen.shown.fullRedraw = true; }

bool FrameDue(const Screen& screen, int64_t now) {
  return now - screen.shown.lastFrameNs >= kFrameIntervalNs;
}

bool StartFrame(Screen& screen, FrameArea& area) {
  SettleGrid(screen);
  Terminal& t = screen.terminal;
  ShownScreen& s = screen.shown;
  if (!t.attached || t.failed) return false;
  if (UpdateTerminalSize(t, false)) s.fullRedraw = true;
  if (s.cells.size() != screen.cells.size()) s.fullRedraw = true;
  area.rows = std::min(screen.rows, t.height);
  area.shift = screen.rows - area.rows;
  area.columns = std::min(kScreenColumns, t.width);
  area.cursorRow = std::clamp(screen.cursorRow - area.shift, 1, t.height);
  area.cursorColumn = std::clamp(screen.cursorColumn, 1, t.width);
  return true;
}

void EndFrame(Screen& screen) {
  ShownScreen& s = screen.shown;
  s.pendingScrolls = 0;
  s.clearPending = false;
  s.pendingBells = 0;
  s.lastFrameNs = PreciseNow();
}

void RenderVtFrame(Screen& screen) {
  FrameArea area;
  if (!StartFrame(screen, area)) return;
  ShownScreen& s = screen.shown;
  s.frame.clear();
  int erasedFrom = 0;
  if (s.fullRedraw) {
    StartFullRedraw(screen);
    erasedFrom = 1;
  } else {
    if (s.pendingScrolls > 0) erasedFrom = ApplyScrolls(screen);
    if (s.clearPending) EraseBeyondGrid(screen, area.rows);
  }
  SendChangedCells(screen, area.shift, area.rows, area.columns, erasedFrom);
  if (!s.frame.empty() || !s.outputShared) MoveTo(s, area.cursorRow, area.cursorColumn);
  if (s.pendingBells > 0) s.frame += '\a';
  if (!s.frame.empty()) SendToTerminal(screen.terminal, s.frame);
  EndFrame(screen);
}

}  // namespace lstchk
