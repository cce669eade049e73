// Where every listing line goes: the new listing, the trash file or
// nowhere, with description lines held until their entry is known.
#ifndef LSTCHK_LISTING_ROUTING_H
#define LSTCHK_LISTING_ROUTING_H

#include <string_view>

#include "listing/line_context.h"
#include "listing/line_kind.h"
#include "textio/file_numbers.h"

namespace lstchk {

// Called once for each listing line (without its line end, at least 32
// bytes), in listing order, with state.lineNumber set to the line's number
// in the listing: the description lines written nowhere are counted in
// state.lost by it. Never ends the run.
void ProcessLine(LineContext& context, std::string_view line);
// The holding rules alone, as ProcessLine follows them for a line of this
// kind (with state.lineNumber set): what becomes of heldCount, topMode and
// the lost lines, with nothing written and no entry looked up, as if
// every entry were found.
void FollowHolding(RunState& state, LineKind kind);
// The scan has ended: the description lines still held will never be
// written, and are counted in state.lost.
void EndRouting(RunState& state);

}  // namespace lstchk

#endif
