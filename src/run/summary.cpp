#include "listing/routing.h"
#include "run/program.h"
#include "screen/screen.h"

namespace lstchk {

namespace {

void WarnIfIncomplete(Run& run, int number, const Text& path) {
  if (WriteFailed(run.files, number)) {
    PrintLine(run.screen, "WARNING: writing " + path + " failed; the file is incomplete.");
  }
}

}  // namespace

void PrintSummary(Run& run) {
  Screen& screen = run.screen;
  ClearScreen(screen);
  PlaceCursor(screen, 3, 1);
  PrintLine(screen, "Done!");
  PlaceCursor(screen, 5, 1);
  PrintText(screen, run.trashPath);
  PrintLine(screen, " contains a list of files not found.");
  PrintText(screen, run.listingPath);
  PrintLine(screen, " was not modified.");
  PrintLine(screen, "");
  PrintText(screen, run.newListingPath);
  PrintLine(screen, " is your new FMS directory. Files not found were not");
  PrintLine(screen, "added to this list.");
  PrintLine(screen, "");
  PrintLine(screen, "Thanks for using LSTCHK.");
  PrintLine(screen, "");
  for (const char* line : kSignOffLines) PrintLine(screen, line);
  // A write that failed went unnoticed during the scan; the summary must
  // not pass such a file off as complete. The lines still gathered are
  // written first, so that their failure is told too.
  FlushOutputs(run.files);
  WarnIfIncomplete(run, kNewListingFile, run.newListingPath);
  WarnIfIncomplete(run, kTrashFile, run.trashPath);
}

}  // namespace lstchk
