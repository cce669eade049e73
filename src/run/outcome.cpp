/*
 * Sets the exit status and reports the reason; stopping is left to callers, which return.
 */
#include "run/outcome.h"

#include "run/run.h"
#include "screen/standard_streams.h"

namespace lstchk {

void EndBeforeScan(Run& run, const Text& reason) {
  run.exitStatus = kExitNoScan;
  ReportOnErrorStream(run.screen, reason);
}

}  // namespace lstchk
