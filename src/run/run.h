// Everything one run of the program holds, in one place, so that a test can
// make a fresh run.
#ifndef LSTCHK_RUN_RUN_H
#define LSTCHK_RUN_RUN_H

#include "listing/line_context.h"
#include "screen/progress_screen.h"
#include "screen/screen.h"
#include "textio/files.h"
#include "textio/text.h"

namespace lstchk {

// What the exit status tells a script (the break, 130, is the host's own).
enum ExitStatus : int {
  kExitComplete = 0,    // the whole listing checked and every line written; a saved setup
  kExitIncomplete = 1,  // the scan ran, and an output lacks lines: the summary says which
  kExitNoScan = 2,      // the program ended before the scan, with a message
};

struct Run {
  Files files;
  Screen screen;
  Settings settings;
  FileIdentity settingsFile;  // LSTCHK.CNF as it was loaded, never to be written over
  Text titleText;
  Text listingPath;
  Text newListingPath;
  Text trashPath;
  RunState state;
  ProgressGeometry geometry;
  int exitStatus = kExitComplete;
};

// The parts of the run that the per-line functions work with.
inline LineContext LineContextOf(Run& run) {
  return {run.files, run.screen, run.settings, run.geometry, run.state};
}

}  // namespace lstchk

#endif
