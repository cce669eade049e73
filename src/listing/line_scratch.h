// The buffers every listing line reuses.
#ifndef LSTCHK_LISTING_LINE_SCRATCH_H
#define LSTCHK_LISTING_LINE_SCRATCH_H

#include <string_view>

#include "listing/line_kind.h"
#include "textio/text.h"

namespace lstchk {

// Buffers the per-line work reuses so that, once grown, cutting, looking up
// and rebuilding an entry allocate nothing. They carry no meaning from one
// line to the next.
struct LineScratch {
  EntryFields fields;
  Text rebuilt;  // the rewritten entry
};

// A line held in the buffers of the line at hand: the line as read (in the
// reader's block) or the entry rebuilt in LineScratch::rebuilt. The next
// line overwrites both, so a ScratchLine is good only until then: it is
// handed on to be written, never kept.
struct ScratchLine {
  std::string_view text;
  friend bool operator==(const ScratchLine& line, std::string_view other) {
    return line.text == other;
  }
};

}  // namespace lstchk

#endif
