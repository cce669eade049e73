// The frames whose cells are mostly blanks, for the tests that read a
// drawn screen back from a real terminal or console: a blank that reaches
// it as an erase instead of a written cell may show in other colours.
#ifndef LSTCHK_TESTS_SCREEN_BLANK_FRAMES_H
#define LSTCHK_TESTS_SCREEN_BLANK_FRAMES_H

#include <string>

#include "screen/screen.h"

namespace lstchk::testing {

// "clear": the first frame after the terminal is taken, mostly blanks.
// "scroll": printed lines that scroll coloured rows up, blank rows coming
// in, sent in several frames.
inline void DrawBlankFrame(Screen& screen, const std::string& how) {
  ClearScreen(screen);
  if (how == "clear") {
    WriteAt(screen, "ab", 3, 79, 0x1E);
    PrintText(screen, "x\r\n");
    return;
  }
  WriteAt(screen, Text(3 * kScreenColumns, '#'), 18, 1, 0x2E);
  for (int i = 1; i <= 30; ++i) {
    PrintText(screen, "line " + std::to_string(i) + "\r\n");
    if (i % 7 == 0) FlushScreen(screen);
  }
  PrintText(screen, "end");
}

}  // namespace lstchk::testing

#endif
