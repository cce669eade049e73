// How a run ends before the scan, and what the exit status tells a script.
// EndBeforeScan is defined in outcome.cpp.
#ifndef LSTCHK_RUN_OUTCOME_H
#define LSTCHK_RUN_OUTCOME_H

#include "textio/text.h"

namespace lstchk {

struct Run;

// What the exit status tells a script (the break, 130, is the host's own).
enum ExitStatus : int {
  kExitComplete = 0,    // the whole listing checked and every line written; a saved setup
  kExitIncomplete = 1,  // the scan ran, and an output lacks lines: the summary says which
  kExitNoScan = 2,      // the program ended before the scan, with a message
};

// Ends the run before the scan (exit status 2), with the reason on the
// standard error when that is not the terminal, for scripts and logs.
void EndBeforeScan(Run& run, const Text& reason);

// Where a check stands before its scan. A signal that ends the program
// there says so on the standard error, and whether the outputs had been
// emptied (they are emptied together: both, or neither); once the scan
// runs, the summary and its warnings say how it ended.
enum class StartStage { kOutputsUntouched, kOutputsEmptied, kScanning };
void NoteStartStage(StartStage stage);

}  // namespace lstchk

#endif
