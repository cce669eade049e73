// What the terminal shows, as the renderer last left it, and the changes
// the grid made since that the renderer still has to send. Owned by
// renderer.cpp.
#ifndef LSTCHK_SCREEN_SHOWN_SCREEN_H
#define LSTCHK_SCREEN_SHOWN_SCREEN_H

#include <cstdint>
#include <string>
#include <vector>

#include "screen/cell.h"

namespace lstchk {

// Rows and columns of 0 and an attribute of -1 mean "not known".
struct ShownScreen {
  std::vector<Cell> cells;  // by grid index
  bool fullRedraw = true;
  bool clearPending = false;  // cells beyond the grid still to be blanked
  int pendingScrolls = 0;     // grid scrolls since the last frame
  int pendingBells = 0;
  int row = 0;
  int column = 0;
  // The standard output, not the terminal, was written: another program
  // may have shown it on the terminal, where its text follows the cursor.
  bool outputShared = false;
  int attribute = -1;
  int64_t lastFrameNs = 0;
  std::string frame;  // the bytes of one frame, reused
};

}  // namespace lstchk

#endif
