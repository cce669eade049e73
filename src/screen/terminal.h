// The controlling terminal: the one owner of its modes, which it restores
// on every way out (normal end, break, SIGTERM, SIGHUP, SIGQUIT, a crash)
// and while the program is stopped.
#ifndef LSTCHK_SCREEN_TERMINAL_H
#define LSTCHK_SCREEN_TERMINAL_H

#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/cell.h"

namespace lstchk {

constexpr int kKeyQueueSize = 64;

struct Terminal {
  int fd = -1;  // -1: no terminal, the screen lives in memory only
  // The rest is owned by terminal.cpp and the renderer.
  bool keyboardIsInput = false;  // the standard input is this terminal
  bool utf8 = false;             // glyphs go out as UTF-8, else ASCII
  bool colour = true;            // SGR colours are sent (NO_COLOR unset or empty)
  int width = 80;
  int height = 25;
  termios savedModes{};

  // Keys read from the terminal and not yet taken: a plain byte, or
  // kExtendedKey plus a PC scan code.
  uint16_t keys[kKeyQueueSize] = {};
  int keyHead = 0;
  int keyCount = 0;
  int64_t lastKeyReadNs = 0;

  // What the terminal shows, as the renderer last left it. Rows and
  // columns of 0 and an attribute of -1 mean "not known".
  std::vector<Cell> shown;  // by grid index
  bool fullRedraw = true;
  bool clearPending = false;  // cells beyond the grid still to be blanked
  int pendingScrolls = 0;     // grid scrolls since the last frame
  int pendingBells = 0;
  int shownRow = 0;
  int shownColumn = 0;
  // The standard output, not the terminal, was written: another program
  // may have shown it on the terminal, where its text follows the cursor.
  bool outputShared = false;
  int shownAttribute = -1;
  int64_t lastFrameNs = 0;
  bool failed = false;     // a write to the terminal failed: stop drawing
  uint64_t bytesSent = 0;  // all that went to the terminal, for measuring
  std::string frame;       // the bytes of one frame, reused
};

// Whether TERM names a terminal that can place a cursor: not unset, empty
// or "dumb".
bool TermCanPlaceCursor();
// Whether colours may be sent: NO_COLOR unset or empty.
bool ColoursWanted();

// Opens the controlling terminal when the program has one, TERM can place
// a cursor and the program is in the terminal's foreground; saves its
// modes and sets the program's: non-canonical, no echo, the signal keys
// on. Makes the restoring of the modes an exit action; a stop gives the
// shell its modes back, and going on in the foreground takes the
// program's again with a full redraw. False without a terminal.
bool AttachTerminal(Terminal& terminal, int inFd);
// Whether the descriptor is the attached terminal itself.
bool IsAttachedTerminal(const Terminal& terminal, int fd);
// Restores the saved modes, resets the colours, turns autowrap back on and
// closes the terminal. Safe to call more than once.
void ReleaseTerminal(Terminal& terminal);
// Ends the program as the break does: runs the exit actions (the outputs
// written, the terminal restored), then ends by SIGINT with its default
// action.
[[noreturn]] void BreakProgram(Terminal& terminal);

// Re-reads the window size after a SIGWINCH (or when forced); true when
// the size was read anew.
bool UpdateTerminalSize(Terminal& terminal, bool force);

// Sends every byte; after a failure the terminal is no longer drawn on.
void SendToTerminal(Terminal& terminal, const std::string& bytes);
// Up to size bytes that are waiting; 0 when none. Never waits.
int ReadTerminal(Terminal& terminal, char* buffer, int size);
// Waits until a byte can be read; false when the terminal is gone.
bool WaitForTerminalInput(Terminal& terminal);

}  // namespace lstchk

#endif
