#include <string>

#include "host/os_files.h"
#include "run/program.h"
#include "screen/screen.h"
#include "screen/standard_streams.h"
#include "textio/file_numbers.h"

namespace lstchk {

namespace {

// Every warning goes to the standard error too, so that a run whose
// summary went to a log still tells its operator.
void Warn(Run& run, const Text& line) {
  const Text warning = "WARNING: " + line;
  PrintLine(run.screen, warning);
  ReportOnErrorStream(run.screen, warning);
  run.exitStatus = kExitIncomplete;
}

void WarnIfIncomplete(Run& run, int number, const Text& path) {
  if (WriteFailed(run.files, number))
    Warn(run, "writing " + path + " failed; the file is incomplete.");
}

// How the early-end warning names a break.
Text BreakName(Break by) {
  switch (by) {
    case Break::kTerminate: return "SIGTERM";
    case Break::kHangUp: return "SIGHUP";
    default: return "a break";
  }
}

// The summary reads the same however the scan stopped; this line tells an
// early stop from the listing's end, so that a cut listing is not taken
// for a whole one.
void WarnIfStoppedEarly(Run& run, const ScanEnd& end) {
  const Text& listing = run.listingPath;
  const Text line = std::to_string(end.lineNumber);
  switch (end.stop) {
    case ScanStop::kNaturalEnd: return;
    case ScanStop::kCtrlZInside:
      Warn(run, "the check stopped at line " + line + " of " + listing +
                    ", a Ctrl-Z (end of text) inside the listing; the lines after it are in "
                    "neither output.");
      return;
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
    case ScanStop::kBreak:
      Warn(run, "the check was stopped by " + BreakName(end.by) + " at line " + line + " of " +
                    listing + "; the lines from it on are in neither output.");
      return;
  }
}

// The part of a line past 16 MiB was skipped, not written: told by the
// number of such lines and the first of them, where to start looking.
void WarnIfLineCut(Run& run, const ScanEnd& end) {
  if (end.longLine == 0) return;
  const Text first = std::to_string(end.longLine);
  if (end.longLines <= 1) {
    Warn(run, "line " + first + " of " + run.listingPath +
                  " is longer than 16 MiB; its bytes past that are in neither output.");
    return;
  }
  Warn(run, std::to_string(end.longLines) + " lines of " + run.listingPath +
                " are longer than 16 MiB; the first is line " + first +
                "; their bytes past that are in neither output.");
}

// Another program wrote the listing, or put another file under its name,
// while it was read: what it added may be in neither output.
void WarnIfListingChanged(Run& run, const ScanEnd& end) {
  if (!end.listingChanged) return;
  Warn(run, run.listingPath +
                " changed while it was checked; the new listing does not hold what was added.");
}

// Description lines the routing wrote nowhere: past the tenth before an
// entry, held when the first top marker came, or held when the scan ended.
void WarnIfDescriptionsLost(Run& run) {
  const LostLines& lost = run.state.lost;
  if (lost.count == 0) return;
  const Text first = std::to_string(lost.firstLine);
  if (lost.count == 1) {
    Warn(run, "1 description line of " + run.listingPath + " is in neither output (line " + first +
                  ").");
    return;
  }
  Warn(run, std::to_string(lost.count) + " description lines of " + run.listingPath +
                " are in neither output (the first is line " + first + ").");
}

// A download directory the lookups could not use: the entries kept there
// went to the trash file, or only those named in their exact case did
// not. One that gave entries at other times was missing for a part of the
// run only.
void WarnOfUnusableDir(Run& run, const DirReport& report) {
  const Text& dir = run.settings.downloadDirs[report.at + 1];
  const Text reason = OsErrorText(report.failure.code);
  if (!report.cannotSearch)
    Warn(run, "download directory " + dir + " cannot be listed: " + reason +
                  "; only names in their exact case were found in it.");
  else if ((run.state.foundIn >> report.at & 1) != 0)
    Warn(run, "download directory " + dir +
                  " was missing during the check; entries looked for then went to the trash.");
  else
    Warn(run, "download directory " + dir + " cannot be searched: " + reason +
                  "; no entry was found in it.");
}

// The directory lines, in slot order: those the lookups could not use and
// those that held no file when the scan began.
void WarnOfDownloadDirs(Run& run, const ScanEnd& end) {
  const std::vector<DirReport> reports = DirectoryReports(run.files);
  auto report = reports.begin();
  for (int at = 0; at < kMaxDirectories; ++at) {
    if ((end.emptyDirs >> at & 1) != 0)
      Warn(run, "download directory " + run.settings.downloadDirs[at + 1] +
                    " holds no files (a disk that is not mounted?); no entry was found in it.");
    for (; report != reports.end() && report->at == at; ++report) WarnOfUnusableDir(run, *report);
  }
}

// The counts a script reads to judge the new listing before it takes the
// listing's place. Not a warning: the standard output only.
void PrintCounts(Run& run) {
  const EntryCounts& counts = run.state.counts;
  PrintLine(run.screen, "Entries checked: " + std::to_string(counts.checked) +
                            "; found: " + std::to_string(counts.found) +
                            " (updated: " + std::to_string(counts.updated) +
                            "); not found: " + std::to_string(counts.checked - counts.found) + ".");
}

// What the unlisted file holds, when it was written: the files no entry
// names, not a warning.
void PrintUnlistedCount(Run& run) {
  const Unlisted& unlisted = run.unlisted;
  if (!unlisted.written) return;
  PrintLine(run.screen,
            "Files no entry names: " + std::to_string(unlisted.files) + ", in " + unlisted.path +
                " (with a FILE_ID.DIZ description: " + std::to_string(unlisted.described) + ").");
}

// The unlisted file is written only after a complete check, and then whole.
void WarnOfUnlisted(Run& run) {
  const Unlisted& unlisted = run.unlisted;
  if (unlisted.checkIncomplete)
    Warn(run, unlisted.path + " was not written: the check did not reach the end of " +
                  run.listingPath + ".");
  else if (unlisted.listingChanged)
    Warn(run,
         unlisted.path + " was not written: " + run.listingPath + " changed while it was checked.");
  else if (!unlisted.failure.empty())
    Warn(run, "writing " + unlisted.path + " failed (" + unlisted.failure + "); " + unlisted.path +
                  " was left as it was.");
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
  PrintCounts(run);
  PrintUnlistedCount(run);
  WarnIfStoppedEarly(run, end);
  WarnIfLineCut(run, end);
  WarnIfListingChanged(run, end);
  WarnOfDownloadDirs(run, end);
  WarnIfDescriptionsLost(run);
  // An output that is the terminal shows its lines below the summary.
  FlushScreen(screen);
  WriteHeldLines(run.files);
  // A write that failed went unnoticed during the scan; the summary must
  // not pass such a file off as complete. The lines still gathered are
  // written first, so that their failure is told too.
  FlushOutputs(run.files);
  WarnIfIncomplete(run, kNewListingFile, run.newListingPath);
  WarnIfIncomplete(run, kTrashFile, run.trashPath);
  WarnOfUnlisted(run);
}

}  // namespace lstchk
