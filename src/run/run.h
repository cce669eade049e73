// Everything one run of the program holds, in one place, passed by
// reference to every part of the program.
#ifndef LSTCHK_RUN_RUN_H
#define LSTCHK_RUN_RUN_H

#include "listing/line_context.h"
#include "run/outcome.h"
#include "screen/progress_screen.h"
#include "screen/screen.h"
#include "textio/files.h"
#include "textio/text.h"

namespace lstchk {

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
  LineScratch scratch;
  ProgressGeometry geometry;
  int exitStatus = kExitComplete;
};

// The parts of the run that the per-line functions work with.
inline LineContext LineContextOf(Run& run) {
  return {run.files, run.screen,  run.settings,           run.geometry,
          run.state, run.scratch, HasTerminal(run.screen)};
}

}  // namespace lstchk

#endif
