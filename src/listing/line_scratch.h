// The buffers every listing line reuses.
#ifndef LSTCHK_LISTING_LINE_SCRATCH_H
#define LSTCHK_LISTING_LINE_SCRATCH_H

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

}  // namespace lstchk

#endif
