// Brings the terminal up to date with the grid.
#ifndef LSTCHK_SCREEN_RENDERER_H
#define LSTCHK_SCREEN_RENDERER_H

#include <cstdint>
#include <string>

#include "screen/screen.h"

namespace lstchk {

// The least time between two frames: about 60 a second.
constexpr int64_t kFrameIntervalNs = 16'000'000;

// Brings the terminal up to date with the grid and its cursor, sending
// only what changed: by RenderVtFrame on a terminal that takes control
// sequences (renderer_posix.cpp), by cells on the Windows console
// (renderer_win.cpp).
void RenderFrame(Screen& screen);

// Sends, in one write, what the terminal needs to show the grid and its
// cursor: only the cells that differ from what it shows, within its width
// and height (a terminal with fewer rows than the grid shows the grid's
// last rows, the cursor moved with them), with cursor moves and colour
// changes only where needed; a row the terminal blanked itself (a full redraw, a scroll) is sent
// whole, since an erased cell keeps only its background. A grid that has not changed sends nothing.
void RenderVtFrame(Screen& screen);

// The standard output (not the terminal) was just written, and another
// program may show it on the terminal (as `| tee` does), where its text
// follows the cursor: from now on the cursor is moved only by a frame that
// draws cells, and the next move is absolute.
void NoteOutputWritten(Screen& screen);

// The grid changed in a way the renderer sends otherwise than cell by
// cell: it scrolled one row, rang the bell, or was cleared (after which the
// window size is read again when it changed, and the parts of a larger
// terminal beyond the grid are blanked). A full redraw blanks the whole
// terminal first. All do nothing without a terminal but the full redraw,
// which the next attached terminal gets.
void NoteScroll(Screen& screen);
void NoteBell(Screen& screen);
void NoteClear(Screen& screen);
void NoteFullRedraw(Screen& screen);

// Whether a frame may be sent at `now` (PreciseNow): the last one was at
// least kFrameIntervalNs before.
bool FrameDue(const Screen& screen, int64_t now);

// What one frame covers: the grid's rows from shift + 1 on, drawn on the
// terminal's rows from 1 on (a terminal with fewer rows than the grid shows
// the grid's last rows, where the status bar, the line being answered and
// the cursor are), `columns` cells of each, and where the cursor goes on
// the terminal.
struct FrameArea {
  int rows = 0;
  int shift = 0;
  int columns = 0;
  int cursorRow = 0;
  int cursorColumn = 0;
};

// Starts a frame by either host's renderer, the grid settled first
// (SettleGrid): false when there is no terminal to draw on. Otherwise the terminal's size is read
// again, a change to it or to the grid's size calls for a full redraw, and `area` is what the frame
// covers.
bool StartFrame(Screen& screen, FrameArea& area);

// Ends a drawn frame: the scrolls, the clear and the bells it was to show
// are done, and the time of the frame is kept for FrameDue.
void EndFrame(Screen& screen);

}  // namespace lstchk

#endif
