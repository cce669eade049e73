// The state the routing rules carry from one listing line to the next.
#ifndef LSTCHK_LISTING_RUN_STATE_H
#define LSTCHK_LISTING_RUN_STATE_H

#include <array>
#include <cstdint>
#include <vector>

#include "textio/text.h"

namespace lstchk {

constexpr int kMaxHeldLines = 10;

// The description lines that reached neither output: those past the tenth
// between two routing steps, those held when the first top marker came and
// those still held when the scan ended.
enum class LostReason { kPastTen, kAtTopMarker, kAtEnd };
// One run of lost lines: those past the tenth between two routing steps,
// or those held when the first top marker came or the scan ended.
struct LostRun {
  int64_t firstLine = 0;
  int64_t count = 0;
  LostReason reason = LostReason::kPastTen;
};
struct LostLines {
  int64_t count = 0;
  int64_t firstLine = 0;                 // the smallest listing line number among them; 0 for none
  std::vector<LostRun>* runs = nullptr;  // when set, each run is recorded there too
};

// The file entries handed to the entry check: how many, how many were
// found, and of those how many were written otherwise than read (a new
// size, NUL padding turned to blanks, a widened size).
struct EntryCounts {
  int64_t checked = 0;
  int64_t found = 0;
  int64_t updated = 0;
};

struct RunState {
  std::array<Text, kMaxHeldLines> heldLines;  // the first heldCount, up to 10
  int heldCount = 0;                          // description lines since the last routing step
  bool topMode = false;
  bool lastFound = false;
  int32_t entryNumber = 1;    // never wraps: it stops at the 32-bit maximum
  int64_t lineNumber = 0;     // the listing line at hand, from 1 (set by the scan)
  int64_t firstHeldLine = 0;  // the listing line of heldLines[0]
  LostLines lost;
  EntryCounts counts;
  uint64_t foundIn = 0;  // the download directories (bit i: slot i + 1) an entry was found in
};

}  // namespace lstchk

#endif
