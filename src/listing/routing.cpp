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

void CountChecked(EntryCounts& counts, const EntryOutcome& outcome, const Text& read) {
  ++counts.checked;
  if (!outcome.found) return;
  ++counts.found;
  if (outcome.line != read) ++counts.updated;
}

// Lines written nowhere are counted, so that the summary can tell them: the
// first of them need not be the first counted (ten held lines are lost
// after the eleventh was dropped).
void CountLost(RunState& state, int64_t count, int64_t firstLine) {
  if (count <= 0) return;
  LostLines& lost = state.lost;
  if (lost.count == 0 || firstLine < lost.firstLine) lost.firstLine = firstLine;
  lost.count += count;
}

// The lines in heldLines are thrown away.
void LoseHeld(RunState& state) {
  if (state.topMode) return;  // in top mode nothing is held: each line went out at once
  CountLost(state, std::min(state.heldCount, kMaxHeldLines), state.firstHeldLine);
}

// A description line is held until the next routing step tells where it
// goes, or in top mode written at once; past the tenth it is lost.
void TakeDescription(LineContext& context, const Text& line) {
  RunState& state = context.state;
  state.heldCount = std::min(state.heldCount + 1, kHeldCountCap);
  if (state.heldCount == 1) state.firstHeldLine = state.lineNumber;
  if (state.heldCount > kMaxHeldLines) {
    CountLost(state, 1, state.lineNumber);
    return;
  }
  if (state.topMode) {
    WriteLine(context.files, Target(state), line);
    return;
  }
  state.heldLines[state.heldCount - 1].assign(line);
}

// A routing step: the held description lines, then the line, go to the
// output the last entry or marker chose.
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

}  // namespace

void ProcessLine(LineContext& context, const Text& line) {
  RunState& state = context.state;
  ShowCheckingBox(context.screen, state.entryNumber);
  EntryFields& fields = context.scratch.fields;
  switch (ClassifyLine(line, fields)) {
    case LineKind::DescriptionLine: TakeDescription(context, line); return;
    case LineKind::HeaderLine:
      state.lastFound = true;
      RouteLine(context, line);
      return;
    case LineKind::TopMarkerLine:
      LoseHeld(state);  // the first top marker discards what is held
      state.topMode = true;
      state.lastFound = true;
      RouteLine(context, line);
      return;
    case LineKind::PassLine: WriteLine(context.files, kNewListingFile, line); return;
    case LineKind::FileEntry: {
      const EntryOutcome outcome = CheckEntry(context, line, fields);
      state.lastFound = outcome.found;
      CountEntry(state);
      CountChecked(state.counts, outcome, line);
      RouteLine(context, outcome.line);
      return;
    }
  }
}

void EndRouting(RunState& state) {
  LoseHeld(state);
  state.heldCount = 0;
}

}  // namespace lstchk
