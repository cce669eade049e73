// The text screen: one grid of cells (80 columns; 25 rows, or the
// terminal's row count when it has more) and a cursor, with the console
// streams. WriteAt, ClearScreen, PlaceCursor and, when the standard output
// is the terminal, PrintText change the grid; the terminal (when there is
// one) is brought up to date with it by the renderer. Rows and columns
// count from 1.
#ifndef LSTCHK_SCREEN_SCREEN_H
#define LSTCHK_SCREEN_SCREEN_H

#include <cstdint>
#include <vector>

#include "screen/cell.h"
#include "screen/held_boxes.h"
#include "screen/key_queue.h"
#include "screen/shown_screen.h"
#include "screen/terminal.h"
#include "textio/text.h"

namespace lstchk {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

struct Screen {
  int rows = kScreenRows;
  std::vector<Cell> cells = std::vector<Cell>(kScreenRows * kScreenColumns);
  int cursorRow = 1;
  int cursorColumn = 1;
  int inFd = 0;             // the standard input
  int outFd = 1;            // the standard output
  bool inputEnded = false;  // ReadLine or PollKey met the end of the input
  // Set by OpenScreen: the standard stream is the attached terminal. With
  // outputIsTerminal, PrintText goes into the grid at the cursor.
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  // A byte of the standard input read past a CR that was not its LF; the
  // next PollKey or ReadLine takes it first. -1 when there is none.
  int pendingByte = -1;
  // The host's code of the first write to the redirected standard output
  // that failed; 0 while every write went out whole.
  int outputError = 0;
  Terminal terminal;  // no terminal attached: the grid is memory only
  KeyQueue keys;
  ShownScreen shown;
  HeldBoxes boxes;  // the progress boxes' draws not yet in the cells
};

// Whether a terminal is attached (the grid is shown on it).
bool HasTerminal(const Screen& screen);
// Whether the standard input (the keyboard) or the standard output is the
// attached terminal; both false without one (before OpenScreen too).
bool InputIsTerminal(const Screen& screen);
bool OutputIsTerminal(const Screen& screen);

// Attaches the controlling terminal when there is one (raw modes, size,
// renderer) and decides whether the standard streams are that terminal.
// Without a call, or without a terminal, the screen lives in memory only.
void OpenScreen(Screen& screen);
// Sends the last changes, restores the terminal modes and the colours.
// The screen stays as drawn. Safe to call more than once.
void CloseScreen(Screen& screen);

// Every cell blank in attribute 7, over 25 rows or the terminal's row
// count when it has more; cursor at row 1, column 1.
void ClearScreen(Screen& screen);
// Stores the bytes of the text, each as its glyph with the low byte of the
// attribute, into consecutive cells from (row, column) by the row-major
// order of 80 cells to a row; cells outside the grid are dropped. The
// cursor does not move and nothing goes through the standard output.
void WriteAt(Screen& screen, const Text& text, int row, int column, int attribute);
// The bytes of a text of `length` bytes that WriteAt at (row, column)
// would store, as offsets [from, to) into the text (empty when none falls
// inside the grid), so that a caller of a long text builds only them.
struct TextSpan {
  int64_t from = 0;
  int64_t to = 0;
};
TextSpan VisibleSpan(const Screen& screen, int row, int column, int64_t length);
void PlaceCursor(Screen& screen, int row, int column);
// Brings the cells up to date with the progress boxes' held draws
// (progress_screen.h). The renderer and every change of the grid here call
// it first; a reader of the cells outside them calls it before it looks.
void SettleGrid(Screen& screen);

// A line from the standard input, at most 127 bytes, echoed (as PrintText
// shows it), then CR LF. From the keyboard: typing, Backspace (DEL or BS)
// and Enter (CR or LF); the 128th character is refused with a bell; Ctrl-C
// is the break, which restores the terminal and ends the program by
// SIGINT. From a redirected input: bytes up to CR, LF or CR LF, the first
// 127 kept and the rest of the line dropped, no byte read past the line
// end. At the end of the input it gives what it gathered and sets
// inputEnded. The screen is brought up to date before it waits.
Text ReadLine(Screen& screen);
// Never waits: empty with no key waiting, else one key (an extended key is
// the byte 0 and its PC scan code; Esc is 27, Ctrl-C is 3). From a
// redirected input, one byte when one is waiting; after the end of that
// input it makes no more system calls. Lets the renderer send what changed.
// The clock that times frames and keyboard reads is read by the first poll
// and then once in 16, so that a poll per listing line costs next to nothing.
Text PollKey(Screen& screen);
// False when PollKey can give no key and has nothing to show: no terminal
// is attached and the redirected input has ended, so a poll can be left out.
bool KeyMayCome(const Screen& screen);
// The bytes unchanged to the standard output by the host's write, once the
// terminal shows the grid's changes (another program may show that output
// on the same terminal, as `| tee` does); when the standard output is
// the terminal, into the grid at the cursor instead (CR, LF, BS, TAB and
// BEL act, LF at the bottom row scrolls, every other byte shows as its
// glyph in the cell's attribute).
void PrintText(Screen& screen, const Text& text);
// PrintText of the text and a line end: CR LF on the terminal, the host's
// line end of a redirected stream otherwise (StreamLineEnd), in one write.
void PrintLine(Screen& screen, const Text& text);
// The bytes unchanged to a standard stream that the terminal may show at
// its cursor (the standard output through `| tee`, the standard error),
// once the terminal shows the grid's changes, as PrintText writes a
// redirected standard output. Gives 0, or the host's code of the failure.
int WriteBesideScreen(Screen& screen, int fd, const Text& text);

// The line editor's Backspace: takes back the glyph before the cursor,
// also across a row's end (from column 1 to column 80 of the row above),
// so that the screen shows the answer as it will be used. When the
// standard output is not the terminal, "\b \b" goes there.
void EraseLastTyped(Screen& screen);

// Lets the renderer send what changed, at most about 60 times a second;
// Flush sends it now. Both do nothing without a terminal.
void RenderSoon(Screen& screen);
void FlushScreen(Screen& screen);

}  // namespace lstchk

#endif
