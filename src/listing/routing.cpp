#include "listing/routing.h"

#include <algorithm>
#include <limits>

#include "listing/entry_check.h"
#include "listing/line_kind.h"
#include "screen/progress_screen.h"

namespace lstchk {

namespace {

// heldCount only has to tell "ten or fewer" from "more than ten".
constexpr int kHeldCountCap = kMaxHeldLines + 1;

int Target(const RunState& state) { return state.lastFound ? kNewListingFile : kTrashFile; }

void CountEntry(RunState& state) {
  if (state.entryNumber < std::numeric_limits<int32_t>::max()) ++state.entryNumber;
}

}  // namespace

void TakeDescription(LineContext& context, const Text& line) {
  RunState& state = context.state;
  state.heldCount = std::min(state.heldCount + 1, kHeldCountCap);
  if (state.heldCount > kMaxHeldLines) return;
  if (state.topMode) {
    WriteLine(context.files, Target(state), line);
    return;
  }
  state.heldLines[state.heldCount - 1].assign(line);
}

void RouteLine(LineContext& context, const Text& line) {
  RunState& state = context.state;
  const int target = Target(state);
  if (!state.topMode) {
    const int held = std::min(state.heldCount, kMaxHeldLines);
    for (int i = 0; i < held; ++i) WriteLine(context.files, target, state.heldLines[i]);
  }
  WriteLine(context.files, target, line);
  state.heldCount = 0;
}

void ProcessLine(LineContext& context, const Text& line) {
  RunState& state = context.state;
  ShowCheckingBox(context.screen, state.entryNumber);
  EntryFields& fields = state.scratch.fields;
  switch (ClassifyLine(line, fields)) {
    case LineKind::DescriptionLine: TakeDescription(context, line); return;
    case LineKind::HeaderLine:
      state.lastFound = true;
      RouteLine(context, line);
      return;
    case LineKind::TopMarkerLine:
      state.topMode = true;
      state.lastFound = true;
      RouteLine(context, line);
      return;
    case LineKind::PassLine: WriteLine(context.files, kNewListingFile, line); return;
    case LineKind::FileEntry: {
      state.lastFound = CheckEntryInto(context, fields);
      CountEntry(state);
      RouteLine(context, state.lastFound ? state.scratch.rebuilt : line);
      return;
    }
  }
}

}  // namespace lstchk
