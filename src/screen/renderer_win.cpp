// The Windows console is drawn on by cells: each attribute byte is the
// console's own attribute (bit 7 its bright background), each glyph the
// code page 437 one as UTF-16, and only the cells that changed are written.
#include <windows.h>

#include <algorithm>

#include "screen/console_win.h"
#include "screen/cp437.h"
#include "screen/renderer.h"

namespace lstchk {

namespace {

COORD At(int row, int column) {
  const COORD origin = ConsoleOrigin();
  return COORD{static_cast<SHORT>(origin.X + column - 1), static_cast<SHORT>(origin.Y + row - 1)};
}

// Blanks `count` cells from (row, column) on the terminal's rows.
void Blank(int row, int column, int count, WORD attribute) {
  if (count <= 0) return;
  DWORD done = 0;
  FillConsoleOutputCharacterW(ConsoleOutput(), L' ', static_cast<DWORD>(count), At(row, column),
                              &done);
  FillConsoleOutputAttribute(ConsoleOutput(), attribute, static_cast<DWORD>(count), At(row, column),
                             &done);
}

WORD BlankAttribute(const Terminal& terminal) {
  return terminal.colour ? 7 : ConsolePlainAttribute();
}

// Writes the cells [from, to) of a grid row to a terminal row.
void DrawRun(Terminal& terminal, int row, const Cell* cells, int from, int to) {
  CHAR_INFO out[kScreenColumns];
  for (int c = from; c < to; ++c) {
    out[c - from].Char.UnicodeChar = static_cast<WCHAR>(Cp437CodePoint(cells[c].character));
    out[c - from].Attributes = terminal.colour ? cells[c].attribute : ConsolePlainAttribute();
  }
  const COORD first = At(row, from + 1);
  SMALL_RECT region{first.X, first.Y, static_cast<SHORT>(first.X + to - from - 1), first.Y};
  if (!WriteConsoleOutputW(ConsoleOutput(), out, COORD{static_cast<SHORT>(to - from), 1},
                           COORD{0, 0}, &region))
    terminal.failed = true;
}

// The grid's rows from shift + 1 on to the terminal's rows from 1 on, each
// as the one run from its first changed cell to its last.
void DrawChangedCells(Screen& screen, int shift, int rows, int columns) {
  ShownScreen& s = screen.shown;
  for (int row = 1; row <= rows; ++row) {
    const size_t base = static_cast<size_t>(row + shift - 1) * kScreenColumns;
    const Cell* cells = screen.cells.data() + base;
    Cell* shown = s.cells.data() + base;
    int from = 0;
    while (from < columns && cells[from] == shown[from]) ++from;
    if (from == columns) continue;
    int to = columns;
    while (cells[to - 1] == shown[to - 1]) --to;
    DrawRun(screen.terminal, row, cells, from, to);
    std::copy(cells + from, cells + to, shown + from);
  }
}

// The parts of a larger terminal that the grid does not cover.
void BlankBeyondGrid(const Screen& screen, int rows) {
  const Terminal& t = screen.terminal;
  for (int row = 1; row <= rows && t.width > kScreenColumns; ++row)
    Blank(row, kScreenColumns + 1, t.width - kScreenColumns, BlankAttribute(t));
  for (int row = screen.rows + 1; row <= t.height; ++row) Blank(row, 1, t.width, BlankAttribute(t));
}

}  // namespace

void RenderFrame(Screen& screen) {
  FrameArea area;
  if (!StartFrame(screen, area)) return;
  Terminal& t = screen.terminal;
  ShownScreen& s = screen.shown;
  if (s.fullRedraw) {
    for (int row = 1; row <= t.height; ++row) Blank(row, 1, t.width, BlankAttribute(t));
    s.cells.assign(screen.cells.size(), Cell{});
    s.fullRedraw = false;
  } else if (s.clearPending) {
    BlankBeyondGrid(screen, area.rows);
  }
  // A scrolled row is drawn again as changed cells.
  DrawChangedCells(screen, area.shift, area.rows, area.columns);
  if (area.cursorRow != s.row || area.cursorColumn != s.column) {
    SetConsoleCursorPosition(ConsoleOutput(), At(area.cursorRow, area.cursorColumn));
    s.row = area.cursorRow;
    s.column = area.cursorColumn;
  }
  if (s.pendingBells > 0) SendToTerminal(t, "\a");
  EndFrame(screen);
}

}  // namespace lstchk
