// The controlling terminal (on Windows the console): the one owner of its
// modes, which it restores on every way out (normal end, the break, a
// signal or console event that ends the program, a crash) and while the
// program is stopped. Each host has its own file behind these functions
// (terminal_posix.cpp, terminal_win.cpp).
#ifndef LSTCHK_SCREEN_TERMINAL_H
#define LSTCHK_SCREEN_TERMINAL_H

#include <cstdint>
#include <string>

namespace lstchk {

// The terminal as the host file opened it; the modes it must give back
// stay in that file.
struct Terminal {
  bool attached = false;         // false: no terminal, the screen lives in memory only
  int fd = -1;                   // POSIX: the terminal's descriptor while attached
  bool keyboardIsInput = false;  // the standard input is this terminal
  bool utf8 = false;             // glyphs go out as UTF-8, else ASCII
  bool colour = true;            // SGR colours are sent (NO_COLOR unset or empty)
  int width = 80;
  int height = 25;
  bool failed = false;     // a write to the terminal failed: stop drawing
  uint64_t bytesSent = 0;  // all that went to the terminal, for measuring
};

// What the terminal takes from the program's environment, read once as
// the screen is opened.
struct TerminalEnvironment {
  bool cursorTerm = true;  // TERM is not unset, empty or "dumb" (looked at on POSIX only)
  bool colours = true;     // NO_COLOR is unset or empty
  bool utf8 = false;       // the user's locale has UTF-8 as its character set
};
// The environment as it is now (terminal.cpp, for every host).
TerminalEnvironment ReadTerminalEnvironment();
// Whether colours may be sent: NO_COLOR unset or empty.
bool ColoursWanted();

// Opens the controlling terminal when the program has one, it can place a
// cursor (on POSIX env.cursorTerm; a Windows console always can) and the
// program is in its foreground; sends colours as env says; saves
// its modes and sets the program's: keys one by one without echo, the
// break key on. Makes the restoring of the modes an exit action; on POSIX
// a stop gives the shell its modes back, and going on in the foreground
// takes the program's again with a full redraw. False without a terminal.
bool AttachTerminal(Terminal& terminal, int inFd, const TerminalEnvironment& env);
// Whether the descriptor (on Windows one of the standard streams 0 to 2)
// is the attached terminal itself.
bool IsAttachedTerminal(const Terminal& terminal, int fd);
// Restores the saved modes, resets the colours, turns autowrap back on and
// closes the terminal. Safe to call more than once.
void ReleaseTerminal(Terminal& terminal);
// Ends the program as the break does: runs the exit actions (the outputs
// written, the terminal restored), then ends by SIGINT with its default
// action (on Windows with the break's exit status).
[[noreturn]] void BreakProgram(Terminal& terminal);

// Re-reads the window size when it may have changed (on POSIX after a
// SIGWINCH, on Windows at every call) or when forced; true when the size
// was read anew or changed.
bool UpdateTerminalSize(Terminal& terminal, bool force);

// Sends every byte; after a failure the terminal is no longer drawn on.
void SendToTerminal(Terminal& terminal, const std::string& bytes);
// Up to room keys that are waiting, each a plain byte or kExtendedKey plus
// a PC scan code (keys.h); 0 when none. Never waits.
int ReadTerminalKeys(Terminal& terminal, uint16_t* keys, int room);
// Waits until a byte can be read; false when the terminal is gone.
bool WaitForTerminalInput(Terminal& terminal);

}  // namespace lstchk

#endif
