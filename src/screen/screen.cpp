/*
 * Keeps an in-memory grid of cells and a cursor, and decides whether printed text lands there or
 * goes out through a stream. Changes touch only the grid and leave notes for the renderer, which
 * compares the grid with what the terminal shows and sends the difference when a frame is due or
 * flushed. Draws held back for the progress boxes must be settled before cells are read, changed
 * or resized, or they would later land on top of newer content. With no terminal attached, the
 * same grid operations work in memory alone.
 */
#include "screen/screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/clock.h"
#include "screen/progress_screen.h"
#include "screen/renderer.h"
#include "screen/standard_streams.h"

namespace lstchk {

namespace {

// Another program may show the standard output on the same terminal (as
// `| tee` does): the screen's changes reach the terminal first, so that
// the text comes after them, never under them.
int WriteShownStream(Screen& screen, int fd, const char* data, size_t size) {
  if (HasTerminal(screen)) FlushScreen(screen);
  const int error = WriteToStream(fd, data, size);
  if (HasTerminal(screen)) NoteOutputWritten(screen);
  return error;
}

// Keeps the first failure only: a later write, failed or not, leaves the stored code alone.
void WriteToOutput(Screen& screen, const char* data, size_t size) {
  const int error = WriteShownStream(screen, screen.outFd, data, size);
  if (screen.outputError == 0) screen.outputError = error;
}

void ScrollGrid(Screen& screen) {
  // The copy runs towards lower addresses, so the overlapping ranges are moved correctly.
  std::copy(screen.cells.begin() + kScreenColumns, screen.cells.end(), screen.cells.begin());
  std::fill(screen.cells.end() - kScreenColumns, screen.cells.end(), Cell{});
  NoteScroll(screen);
}

// The column stays as it is; a return to column 1 takes a separate CR.
void LineFeed(Screen& screen) {
  if (screen.cursorRow < screen.rows) {
    ++screen.cursorRow;
  } else {
    ScrollGrid(screen);
  }
}

// Text printed on the terminal starts inside the grid, wherever the cursor
// was placed.
void ClampCursor(Screen& screen) {
  screen.cursorRow = std::clamp(screen.cursorRow, 1, screen.rows);
  screen.cursorColumn = std::clamp(screen.cursorColumn, 1, kScreenColumns);
}

// The cell under the cursor, which is inside the grid.
Cell& CursorCell(Screen& screen) {
  return screen.cells[static_cast<size_t>(screen.cursorRow - 1) * kScreenColumns +
                      static_cast<size_t>(screen.cursorColumn - 1)];
}

// The console side of the standard output: control bytes act, every other
// byte is stored as its glyph in the cell's own attribute.
void PrintIntoGrid(Screen& screen, const char* data, size_t size) {
  SettleGrid(screen);
  ClampCursor(screen);
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = static_cast<uint8_t>(data[i]);
    switch (byte) {
      case '\r': screen.cursorColumn = 1; continue;
      case '\n': LineFeed(screen); continue;
      case '\b':
        if (screen.cursorColumn > 1) --screen.cursorColumn;
        continue;
      // Stops are at columns 1, 9, 17 and so on: from column 10, (9 / 8 + 1) * 8 + 1 gives 17.
      // From 73 to 80 the result is 81, which the check below wraps. No cell is overwritten on the
      // way.
      case '\t': screen.cursorColumn = ((screen.cursorColumn - 1) / 8 + 1) * 8 + 1; break;
      case '\a': NoteBell(screen); continue;
      default: CursorCell(screen).character = byte; ++screen.cursorColumn;
    }
    // Wrapping happens as soon as column 80 is filled, not at the next glyph, so a full line on
    // the bottom row scrolls at once. This also keeps the cursor inside the grid for CursorCell.
    if (screen.cursorColumn > kScreenColumns) {
      screen.cursorColumn = 1;
      LineFeed(screen);
    }
  }
}

}  // namespace

bool HasTerminal(const Screen& screen) { return screen.terminal.attached; }
bool InputIsTerminal(const Screen& screen) { return HasTerminal(screen) && screen.inputIsTerminal; }
bool OutputIsTerminal(const Screen& screen) { return screen.outputIsTerminal; }

void OpenScreen(Screen& screen) {
  Terminal& terminal = screen.terminal;
  if (HasTerminal(screen)) return;
  const TerminalEnvironment env = ReadTerminalEnvironment();
  if (!AttachTerminal(terminal, screen.inFd, env)) return;
  terminal.utf8 = env.utf8;
  screen.inputIsTerminal = terminal.keyboardIsInput;
  screen.outputIsTerminal = IsAttachedTerminal(terminal, screen.outFd);
  NoteFullRedraw(screen);
  if (terminal.height > screen.rows) {
    // Rows are only ever added here. As a row is always 80 cells, resizing appends blank rows at
    // the bottom and existing cells keep their positions.
    SettleGrid(screen);
    screen.rows = terminal.height;
    screen.cells.resize(static_cast<size_t>(screen.rows) * kScreenColumns);
  }
}

void CloseScreen(Screen& screen) {
  if (!HasTerminal(screen)) return;
  // The last frame has to go out while the terminal is still attached.
  FlushScreen(screen);
  ReleaseTerminal(screen.terminal);
  screen.inputIsTerminal = false;
  screen.outputIsTerminal = false;
}

void ClearScreen(Screen& screen) {
  DropHeldBoxes(screen);  // every cell is blanked
  if (HasTerminal(screen)) {
    // NoteClear reads the window size again, so it must run before the height is used below.
    NoteClear(screen);
    screen.rows = std::max(kScreenRows, screen.terminal.height);
  }
  screen.cells.assign(static_cast<size_t>(screen.rows) * kScreenColumns, Cell{});
  screen.cursorRow = 1;
  screen.cursorColumn = 1;
}

namespace {

// Zero-based index of a position in the grid. It is negative for positions before the first cell,
// and is computed in 64 bits so that far-off rows do not overflow.
int64_t FirstCell(int row, int column) {
  return (static_cast<int64_t>(row) - 1) * kScreenColumns + (static_cast<int64_t>(column) - 1);
}

}  // namespace

TextSpan VisibleSpan(const Screen& screen, int row, int column, int64_t length) {
  const int64_t first = FirstCell(row, column);
  // With 25 rows, 20 bytes at row 0, column 71 start at cell -10, so the span is [10, 20). Ten
  // bytes at row 25, column 75 start at cell 1994 of 2000, giving [0, 6). Using `from` as the
  // lower bound of `to` makes a text wholly past the end empty rather than reversed.
  const int64_t from = std::clamp<int64_t>(-first, 0, length);
  const int64_t to =
      std::clamp<int64_t>(static_cast<int64_t>(screen.cells.size()) - first, from, length);
  return TextSpan{from, to};
}

void WriteAt(Screen& screen, const Text& text, int row, int column, int attribute) {
  SettleGrid(screen);
  const int64_t first = FirstCell(row, column);
  const TextSpan span = VisibleSpan(screen, row, column, static_cast<int64_t>(text.size()));
  const uint8_t low = static_cast<uint8_t>(attribute & 0xFF);
  const char* bytes = text.data();
  Cell* cells = screen.cells.data();
  for (int64_t at = span.from; at < span.to; ++at) {
    cells[first + at].character = static_cast<uint8_t>(bytes[at]);
    cells[first + at].attribute = low;
  }
}

void SettleGrid(Screen& screen) {
  if (screen.boxes.any) DrawHeldBoxes(screen);
}

// Any position is accepted; printing, erasing and framing clamp it when they use it.
void PlaceCursor(Screen& screen, int row, int column) {
  screen.cursorRow = row;
  screen.cursorColumn = column;
}

int WriteBesideScreen(Screen& screen, int fd, const Text& text) {
  return WriteShownStream(screen, fd, text.data(), text.size());
}

void PrintText(Screen& screen, const Text& text) {
  if (OutputIsTerminal(screen)) {
    PrintIntoGrid(screen, text.data(), text.size());
    RenderSoon(screen);
  } else {
    WriteToOutput(screen, text.data(), text.size());
  }
}

void PrintLine(Screen& screen, const Text& text) {
  if (OutputIsTerminal(screen)) {
    PrintText(screen, text);
    PrintText(screen, "\r\n");
    return;
  }
  const Text line = text + StreamLineEnd();  // one write for the whole line
  WriteToOutput(screen, line.data(), line.size());
}

void EraseLastTyped(Screen& screen) {
  if (!OutputIsTerminal(screen)) {
    PrintText(screen, "\b \b");
    return;
  }
  SettleGrid(screen);
  ClampCursor(screen);
  // Since printing wraps right after column 80, a cursor in column 1 may have its last glyph at
  // the end of the row above. At row 1, column 1 there is nothing to take back.
  if (screen.cursorColumn > 1) {
    --screen.cursorColumn;
  } else if (screen.cursorRow > 1) {
    --screen.cursorRow;
    screen.cursorColumn = kScreenColumns;
  } else {
    return;
  }
  CursorCell(screen).character = ' ';
  RenderSoon(screen);
}

void RenderSoon(Screen& screen) {
  if (!HasTerminal(screen)) return;
  // A change that comes too early just stays in the grid; nothing is scheduled, so a later call or
  // a flush has to send it.
  if (FrameDue(screen, PreciseNow())) RenderFrame(screen);
}

void FlushScreen(Screen& screen) { RenderFrame(screen); }

}  // namespace lstchk
