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

void CountChecked(EntryCounts& counts, const EntryOutcome& outcome, std::string_view read) {
  ++counts.checked;
  if (!outcome.found) return;
  ++counts.found;
  if (outcome.line.text != read) ++counts.updated;
}

// Lines written nowhere are counted, so that the summary can tell them: the
// first of them need not be the first counted (ten held lines are lost
// after the eleventh was dropped). A line dropped past the tenth joins the
// run of the one dropped before it unless it is the first of its step.
void CountLost(RunState& state, int64_t count, int64_t firstLine, LostReason reason,
               bool joins = false) {
  if (count <= 0) return;
  LostLines& lost = state.lost;
  if (lost.count == 0 || firstLine < lost.firstLine) lost.firstLine = firstLine;
  lost.count += count;
  if (lost.runs == nullptr) return;
  if (joins && !lost.runs->empty() && lost.runs->back().reason == reason)
    lost.runs->back().count += count;
  else lost.runs->push_back(LostRun{firstLine, count, reason});
}

// The lines in heldLines are thrown away.
void LoseHeld(RunState& state, LostReason reason) {
  if (state.topMode) return;  // in top mode nothing is held: each line went out at once
  CountLost(state, std::min(state.heldCount, kMaxHeldLines), state.firstHeldLine, reason);
}

// A description line counted since the last routing step; false when it
// is past the tenth and is lost.
bool CountDescription(RunState& state) {
  const bool dropping = state.heldCount > kMaxHeldLines;
  state.heldCount = std::min(state.heldCount + 1, kHeldCountCap);
  if (state.heldCount == 1) state.firstHeldLine = state.lineNumber;
  if (state.heldCount <= kMaxHeldLines) return true;
  CountLost(state, 1, state.lineNumber, LostReason::kPastTen, dropping);
  return false;
}

// The first top marker discards what is held.
void StartTopMode(RunState& state) {
  LoseHeld(state, LostReason::kAtTopMarker);
  state.topMode = true;
}

// A description line is held until the next routing step tells where it
// goes, or in top mode written at once; past the tenth it is lost.
void TakeDescription(LineContext& context, std::string_view line) {
  RunState& state = context.state;
  if (!CountDescription(state)) return;
  if (state.topMode) {
    WriteLine(context.files, Target(state), line);
    return;
  }
  state.heldLines[state.heldCount - 1].assign(line);
}

// A routing step: the held description lines, then the line, go to the
// output the last entry or marker chose.
void RouteLine(LineContext& context, std::string_view line) {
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

void ProcessLine(LineContext& context, std::string_view line) {
  RunState& state = context.state;
  if (context.showProgress && context.checkingShown != state.entryNumber) {
    ShowCheckingBox(context.screen, state.entryNumber);
    context.checkingShown = state.entryNumber;
  }
  EntryFields& fields = context.scratch.fields;
  switch (ClassifyLine(line, fields)) {
    case LineKind::DescriptionLine: TakeDescription(context, line); return;
    case LineKind::HeaderLine:
      state.lastFound = true;
      RouteLine(context, line);
      return;
    case LineKind::TopMarkerLine:
      StartTopMode(state);
      state.lastFound = true;
      RouteLine(context, line);
      return;
    case LineKind::PassLine: WriteLine(context.files, kNewListingFile, line); return;
    case LineKind::FileEntry: {
      const EntryOutcome outcome = CheckEntry(context, line, fields);
      state.lastFound = outcome.found;
      CountEntry(state);
      CountChecked(state.counts, outcome, line);
      if (outcome.slot > 0) state.foundIn |= uint64_t{1} << (outcome.slot - 1);
      RouteLine(context, outcome.line.text);
      return;
    }
  }
}

void FollowHolding(RunState& state, LineKind kind) {
  switch (kind) {
    case LineKind::DescriptionLine: CountDescription(state); return;
    case LineKind::PassLine: return;
    case LineKind::TopMarkerLine: StartTopMode(state); break;
    case LineKind::HeaderLine:
    case LineKind::FileEntry: break;
  }
  state.heldCount = 0;  // a routing step
}

void EndRouting(RunState& state) {
  LoseHeld(state, LostReason::kAtEnd);
  state.heldCount = 0;
}

}  // namespace lstchk
