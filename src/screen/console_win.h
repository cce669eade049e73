// The console that terminal_win.cpp attached, as renderer_win.cpp draws
// cells on it. Windows builds only.
#ifndef LSTCHK_SCREEN_CONSOLE_WIN_H
#define LSTCHK_SCREEN_CONSOLE_WIN_H

#include <windows.h>

namespace lstchk {

// The console's screen buffer; INVALID_HANDLE_VALUE when none is attached.
HANDLE ConsoleOutput();
// The buffer position of the window's top left cell, where row 1, column 1
// of the terminal is.
COORD ConsoleOrigin();
// The attribute the console's text had when the program came: its blanks
// without colours (NO_COLOR).
WORD ConsolePlainAttribute();

}  // namespace lstchk

#endif
