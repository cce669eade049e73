// The progress boxes' latest texts, kept back from the grid until a frame
// or another change of the grid needs the cells (SettleGrid): a scan
// shows a text per listing line, and a frame shows only the last of them.
// Owned by progress_screen.cpp.
#ifndef LSTCHK_SCREEN_HELD_BOXES_H
#define LSTCHK_SCREEN_HELD_BOXES_H

#include <cstdint>

#include "textio/text.h"

namespace lstchk {

// Grid cells [from, to) by grid index; empty when from >= to.
struct CellRange {
  int64_t from = 0;
  int64_t to = 0;
};

// One box's text as WriteAt would store it: `blanks` blank cells from
// `blankFrom`, then `text` from `textFrom` (only the bytes inside the grid).
struct HeldText {
  int64_t blankFrom = 0;
  int64_t blanks = 0;
  int64_t textFrom = 0;
  Text text;
};

// Kept back: at most one draw of each box, the cells of no two of them
// overlapping, so that drawing them in any order gives the cells drawing
// each at once would have left.
struct HeldBoxes {
  enum Box { kChecking, kNotFound, kFound, kBoxes };
  bool any = false;
  bool held[kBoxes] = {};
  CellRange cells[kBoxes];
  int32_t checkingNumber = 0;
  HeldText notFound;
  HeldText found;
};

}  // namespace lstchk

#endif
