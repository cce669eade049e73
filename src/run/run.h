// Everything one run of the program holds, in one place, so that a test can
// make a fresh run.
#ifndef LSTCHK_RUN_RUN_H
#define LSTCHK_RUN_RUN_H

#include <array>
#include <cstdint>

#include "listing/run_state.h"
#include "screen/progress_screen.h"
#include "screen/screen.h"
#include "textio/files.h"
#include "textio/text.h"

namespace lstchk {

constexpr int kMaxDirectories = 50;

// What the exit status tells a script (the break, 130, is the host's own).
enum ExitStatus : int {
  kExitComplete = 0,    // the whole listing checked and every line written; a saved setup
  kExitIncomplete = 1,  // the scan ran, and an output lacks lines: the summary says which
  kExitNoScan = 2,      // the program ended before the scan, with a message
};

struct Settings {
  int16_t directoryCount = 0;
  std::array<Text, kMaxDirectories + 1> downloadDirs;  // slots 1 to 50
  int widestDir = 14;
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

}  // namespace lstchk

#endif
