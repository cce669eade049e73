#include <string>

#include "run/program.h"
#include "screen/screen.h"
#include "textio/file_numbers.h"

namespace lstchk {

namespace {

void Warn(Run& run, const Text& line) {
  PrintLine(run.screen, "WARNING: " + line);
  run.exitStatus = kExitIncomplete;
}

void WarnIfIncomplete(Run& run, int number, const Text& path) {
  if (WriteFailed(run.files, number))
    Warn(run, "writing " + path + " failed; the file is incomplete.");
}

// The summary reads the same however the scan stopped; this line tells an
// early stop from the listing's end, so that a cut listing is not taken
// for a whole one.
void WarnIfStoppedEarly(Run& run, const ScanEnd& end) {
  const Text& listing = run.listingPath;
  const Text line = std::to_string(end.lineNumber);
  switch (end.stop) {
    case ScanStop::kNaturalEnd: return;
    case ScanStop::kShortLine:
      Warn(run,
           "the check stopped at line " + line + " of " + listing +
               ", a line shorter than 32 characters; the lines after it are in neither output.");
      return;
    case ScanStop::kNoCrLineEnds:
      Warn(run, listing + " has no CR line ends; nothing was checked.");
      return;
    case ScanStop::kUnterminatedLine:
      Warn(run, "the last line of " + listing + " has no line end; it is in neither output.");
      return;
    case ScanStop::kReadFailure:
      Warn(run, "reading " + listing + " failed at line " + line + " (error " +
                    std::to_string(end.error) + "); the lines from it on are in neither output.");
      return;
    case ScanStop::kEsc:
      Warn(run, "the check was stopped with Esc at line " + line + " of " + listing +
                    "; the lines from it on are in neither output.");
      return;
  }
}

// A download directory the lookups could not use: the entries kept there
// went to the trash file, or only those named in their exact case did not.
void WarnOfDownloadDirs(Run& run) {
  for (const DirReport& report : DirectoryReports(run.files)) {
    const Text& dir = run.settings.downloadDirs[report.at + 1];
    if (report.cannotSearch)
      Warn(run, "download directory " + dir + " cannot be searched: " + report.reason +
                    "; no entry was found in it.");
    else
      Warn(run, "download directory " + dir + " cannot be listed: " + report.reason +
                    "; only names in their exact case were found in it.");
  }
}

}  // namespace

void PrintSummary(Run& run, const ScanEnd& end) {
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
  WarnIfStoppedEarly(run, end);
  WarnOfDownloadDirs(run);
  // A write that failed went unnoticed during the scan; the summary must
  // not pass such a file off as complete. The lines still gathered are
  // written first, so that their failure is told too.
  FlushOutputs(run.files);
  WarnIfIncomplete(run, kNewListingFile, run.newListingPath);
  WarnIfIncomplete(run, kTrashFile, run.trashPath);
}

}  // namespace lstchk
