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

// --unlisted FILE: the file, and what became of it.
struct Unlisted {
  bool wanted = false;
  Text path;  // spelled as the disk spells it
  bool written = false;
  bool checkIncomplete = false;  // the check ended early: the file was left alone
  bool listingChanged = false;   // the listing changed during the check: likewise
  int64_t files = 0;             // the files no entry names, in the file
  int64_t described = 0;         // of them, with a FILE_ID.DIZ description
  Text failure;                  // why writing it failed; empty when it did not
};

struct Run {
  Files files;
  Screen screen;
  Settings settings;
  FileIdentity settingsFile;  // LSTCHK.CNF as it was loaded, never to be written over
  FileStamp listingStamp;     // the listing as it was opened, to tell a change during the scan
  Text titleText;
  Text listingPath;
  Text newListingPath;
  Text trashPath;
  RunState state;
  LineScratch scratch;
  ProgressGeometry geometry;
  Unlisted unlisted;
  int exitStatus = kExitComplete;
};

// The parts of the run that the per-line functions work with.
inline LineContext LineContextOf(Run& run) {
  return {run.files, run.screen,  run.settings,           run.geometry,
          run.state, run.scratch, HasTerminal(run.screen)};
}

}  // namespace lstchk

#endif
