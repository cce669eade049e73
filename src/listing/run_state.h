// The state that lives from one listing line to the next.
#ifndef LSTCHK_LISTING_RUN_STATE_H
#define LSTCHK_LISTING_RUN_STATE_H

#include <array>
#include <cstdint>

#include "listing/line_kind.h"
#include "textio/text.h"

namespace lstchk {

constexpr int kMaxHeldLines = 10;

// Buffers the per-line work reuses so that, once grown, cutting, looking up
// and rebuilding an entry allocate nothing. They carry no meaning from one
// line to the next.
struct LineScratch {
  EntryFields fields;
  Text shown;    // the text of the Last file found box
  Text rebuilt;  // the rewritten entry
};

// The description lines that reached neither output: those past the tenth
// between two routing steps, those held when the first top marker came and
// those still held when the scan ended.
struct LostLines {
  int64_t count = 0;
  int64_t firstLine = 0;  // the smallest listing line number among them; 0 for none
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
  LineScratch scratch;
};

}  // namespace lstchk

#endif
