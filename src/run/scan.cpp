#include "run/scan.h"

#include <algorithm>
#include <string_view>

#include "host/exit_actions.h"
#include "listing/routing.h"
#include "run/names.h"
#include "run/outcome.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "textio/file_numbers.h"

namespace lstchk {

namespace {

constexpr size_t kShortestLine = 32;
constexpr char kEscKey = 27;
constexpr char kBreakKey = 3;  // Ctrl-C, where the keyboard gives it as a key

// Ctrl-C typed as a key (no signal key set, or a console that passes it
// on) is the break as the signal is: recorded once, at once the second
// time.
void TakeBreakKey(Run& run, const Text& key) {
  if (key.size() != 1 || key[0] != kBreakKey || !InputIsTerminal(run.screen)) return;
  if (!RecordBreak(Break::kInterrupt)) BreakProgram(run.screen.terminal);
}

// The message of a file that cannot be opened, on a cleared screen.
bool Unable(Run& run, const char* message, const Text& path, const char* what) {
  const Text reason = FailureReason(run.files);
  ClearScreen(run.screen);
  PrintText(run.screen, message);
  PrintLine(run.screen, path);
  EndBeforeScan(run, path + ": " + what + ": " + reason);
  return false;
}

// Which refusal the open output is, by the file it turned out to be: a
// name swapped for a link after the names were checked cannot slip by.
Clash ClashOfOpen(Run& run, int number) {
  const FileIdentity output = IdentityOfOpen(run.files, number);
  const FileIdentity listing = IdentityOfOpen(run.files, kListingFile);
  if (number == kNewListingFile) {
    if (SameIdentity(output, listing)) return Clash::kNewIsListing;
    if (SameIdentity(output, run.settingsFile)) return Clash::kNewIsSettings;
    return Clash::kNone;
  }
  if (SameIdentity(output, listing) ||
      SameIdentity(output, IdentityOfOpen(run.files, kNewListingFile)))
    return Clash::kTrashIsListingOrNew;
  if (SameIdentity(output, run.settingsFile)) return Clash::kTrashIsSettings;
  return Clash::kNone;
}

bool OpenOutput(Run& run, const Text& path, int number, const char* message) {
  OpenForWritingUncut(run.files, path, number);
  if (LastError(run.files) > 0) return Unable(run, message, path, "cannot create");
  const Clash clash = ClashOfOpen(run, number);
  if (clash == Clash::kNone) return true;
  ClearScreen(run.screen);
  RefuseClash(run, clash);
  return false;
}

// Both outputs are emptied with the signals held back, so that none ends
// the program between the two: after any signal both are the last run's,
// or both are empty. One that cannot be emptied is told once they are let
// through again.
bool CutOutputs(Run& run, const char* newMessage, const char* trashMessage) {
  HoldEndingSignals();
  CutToLengthZero(run.files, kNewListingFile);
  const bool newCut = LastError(run.files) <= 0;
  if (newCut) CutToLengthZero(run.files, kTrashFile);
  const bool bothCut = newCut && LastError(run.files) <= 0;
  if (bothCut) NoteStartStage(StartStage::kOutputsEmptied);
  ReleaseEndingSignals();
  if (bothCut) return true;
  if (!newCut) return Unable(run, newMessage, run.newListingPath, "cannot empty");
  return Unable(run, trashMessage, run.trashPath, "cannot empty");
}

// The data ended or a read failed while the next line was read. An empty
// line there is the listing's natural end, unless a Ctrl-Z ended it with
// text after it (two listings joined); anything else gathered is a line
// left out. Only the first line can run to the end of a listing that has
// no CR at all: every line before it ended with one.
ScanEnd ReadStop(Run& run, std::string_view line, int64_t lineNumber) {
  const int error = LastError(run.files);
  if (error != kInputPastEnd) return {ScanStop::kReadFailure, lineNumber, error};
  const bool textAfter = TextAfterCtrlZ(run.files, kListingFile);
  if (line.empty() && !textAfter) return {ScanStop::kNaturalEnd, lineNumber, 0};
  if (!line.empty() && lineNumber == 1 && !HoldsCr(run.files, kListingFile))
    return {ScanStop::kNoCrLineEnds, lineNumber, 0};
  if (textAfter) return {ScanStop::kCtrlZInside, lineNumber, 0};
  return {ScanStop::kUnterminatedLine, lineNumber, 0};
}

// A short line with nothing but line ends, blanks and Ctrl-Z after it is
// the listing's natural end.
ScanEnd ShortLineStop(Run& run, int64_t lineNumber) {
  const bool more = TextFollows(run.files, kListingFile);
  return {more ? ScanStop::kShortLine : ScanStop::kNaturalEnd, lineNumber, 0};
}

}  // namespace

bool OpenScanFiles(Run& run) {
  OpenForReading(run.files, run.listingPath, kListingFile);
  if (LastError(run.files) > 0)
    return Unable(run, "Unable to open input file ", run.listingPath, "cannot open");
  run.listingStamp = StampOfOpen(run.files, kListingFile, run.listingPath);
  const char* newMessage = "Unable to open output file ";
  const char* trashMessage = "Unable to open trashcan file ";
  return OpenOutput(run, run.newListingPath, kNewListingFile, newMessage) &&
         OpenOutput(run, run.trashPath, kTrashFile, trashMessage) &&
         CutOutputs(run, newMessage, trashMessage);
}

namespace {

// The loop of ScanListing; longLine takes the first processed line that was
// cut at 16 MiB, longLines counts them.
ScanEnd ScanLines(Run& run, int64_t& longLine, int64_t& longLines) {
  LineContext context = LineContextOf(run);
  // The order of the tests is part of the behaviour: a line that fails the
  // error, key or length test is not processed, and the end test comes
  // only after a processed line.
  for (int64_t lineNumber = 1;; ++lineNumber) {
    const std::string_view line = NextLineView(run.files, kListingFile);
    if (LastError(run.files) > 0) return ReadStop(run, line, lineNumber);
    const Text key = KeyMayCome(run.screen) ? PollKey(run.screen) : Text();
    if (key.size() == 1 && key[0] == kEscKey) return {ScanStop::kEsc, lineNumber, 0};
    // A break stops the scan as Esc does, at the same place.
    TakeBreakKey(run, key);
    const Break by = RecordedBreak();
    if (by != Break::kNone) return {ScanStop::kBreak, lineNumber, 0, by};
    if (line.size() < kShortestLine) return ShortLineStop(run, lineNumber);
    if (LastReadCut(run.files, kListingFile) && ++longLines == 1) longLine = lineNumber;
    run.state.lineNumber = lineNumber;
    ProcessLine(context, line);
    if (AtEnd(run.files, kListingFile)) {
      // The end test reads too: a failure there leaves the next line out.
      const int error = LastError(run.files);
      if (error > 0) return {ScanStop::kReadFailure, lineNumber + 1, error};
      // The Ctrl-Z the end test took stands at the start of the next line.
      if (TextAfterCtrlZ(run.files, kListingFile))
        return {ScanStop::kCtrlZInside, lineNumber + 1, 0};
      return {ScanStop::kNaturalEnd, lineNumber, 0};
    }
  }
}

}  // namespace

ScanEnd ScanListing(Run& run) {
  run.state.entryNumber = 1;
  // A download directory that cannot be used is told even when no entry
  // is looked for in it.
  const int count = std::min<int>(run.settings.directoryCount, kMaxDirectories);
  CheckDirectories(run.files, &run.settings.downloadDirs[1], count);
  // A disk that is not mounted leaves its mount point empty: told even if
  // files come there later, since the entries looked for before went to
  // the trash.
  const uint64_t emptyDirs = EmptyDirectories(run.files, &run.settings.downloadDirs[1], count);
  int64_t longLine = 0, longLines = 0;
  NoteStartStage(StartStage::kScanning);
  DeferBreaks(true);
  ScanEnd end = ScanLines(run, longLine, longLines);
  DeferBreaks(false);
  end.longLine = longLine;
  end.longLines = longLines;
  end.emptyDirs = emptyDirs;
  // An upload added while the listing was read may lie past what was read.
  end.listingChanged =
      ChangedBetween(run.listingStamp, StampOfOpen(run.files, kListingFile, run.listingPath));
  EndRouting(run.state);
  return end;
}

}  // namespace lstchk
