#include "run/outcome.h"

#include "host/exit_actions.h"
#include "run/run.h"
#include "screen/standard_streams.h"

namespace lstchk {

void EndBeforeScan(Run& run, const Text& reason) {
  run.exitStatus = kExitNoScan;
  ReportOnErrorStream(run.screen, reason);
}

namespace {

// The handlers keep the notice's texts by address: they live for the run.
constexpr char kEnded[] = "lstchk: ended by signal ";

}  // namespace

void NoteStartStage(StartStage stage) {
  switch (stage) {
    case StartStage::kOutputsUntouched:
      return SetEndingNotice(kEnded, " before the check began; the outputs were not emptied.");
    case StartStage::kOutputsEmptied:
      return SetEndingNotice(kEnded, " before the check began; both outputs are empty.");
    case StartStage::kScanning: return SetEndingNotice(nullptr, nullptr);
  }
}

}  // namespace lstchk
