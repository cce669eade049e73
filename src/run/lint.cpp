#include "run/lint.h"

#include <algorithm>
#include <string>
#include <vector>

#include "listing/line_kind.h"
#include "listing/routing.h"
#include "run/outcome.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "screen/standard_streams.h"
#include "textio/file_numbers.h"

namespace lstchk {

namespace {

constexpr size_t kShortestLine = 32;
constexpr size_t kPrintChunk = 64 * 1024;

constexpr size_t kFlushAt = 4096;

using Take = std::function<void(const LintFinding&)>;

struct Lint {
  Files& files;
  const Take& take;
  std::vector<LintFinding> found;  // not handed over yet
  std::vector<LostRun> lost;       // recorded by the routing rules
};

const char* LostWhy(LostReason reason) {
  switch (reason) {
    case LostReason::kPastTen: return "more than ten before an entry";
    case LostReason::kAtTopMarker: return "held at the first top marker";
    case LostReason::kAtEnd: return "held at the end";
  }
  return "";
}

Text LostText(const LostRun& run) {
  const Text why = Text(" in neither output (") + LostWhy(run.reason) + ")";
  if (run.count == 1) return "1 description line from here is" + why;
  return std::to_string(run.count) + " description lines from here are" + why;
}

// Hands over what was found so far, in listing order. Called only while
// no description line is held, or at the end, so that nothing found later
// can come before it.
void HandOver(Lint& lint) {
  for (const LostRun& run : lint.lost) lint.found.push_back({run.firstLine, LostText(run)});
  lint.lost.clear();
  std::stable_sort(lint.found.begin(), lint.found.end(),
                   [](const LintFinding& a, const LintFinding& b) { return a.line < b.line; });
  for (const LintFinding& finding : lint.found) lint.take(finding);
  lint.found.clear();
}

// One line a check would process, after its own faults were found.
void Follow(Lint& lint, RunState& state, EntryFields& fields, int64_t number, const Text& line) {
  state.lineNumber = number;
  FollowHolding(state, ClassifyLine(line, fields));
  if (state.heldCount == 0 && lint.found.size() + lint.lost.size() >= kFlushAt) HandOver(lint);
}

// A Ctrl-Z with text after it ends the data of a check; what follows it
// is not judged.
void TellCtrlZ(Lint& lint, int64_t number) {
  lint.found.push_back(
      {number,
       "a Ctrl-Z (end of text) with text after it; a check stops here (remove it to "
       "keep the lines after it)"});
}

// The data ended while a line was read: the listing's end, unless the line
// has something in it. False when nothing past it can be judged.
bool TakeUnterminated(Lint& lint, RunState& state, EntryFields& fields, int64_t number,
                      const Text& line) {
  const bool textAfter = TextAfterCtrlZ(lint.files, kListingFile);
  if (line.empty() && !textAfter) return true;
  if (!line.empty() && number == 1 && !HoldsCr(lint.files, kListingFile)) {
    lint.found.push_back({0, "no CR line ends"});
    return false;
  }
  if (textAfter) {
    TellCtrlZ(lint, number);
    return true;
  }
  lint.found.push_back({number, "the last line has no line end"});
  if (line.size() >= kShortestLine) Follow(lint, state, fields, number, line);
  return true;
}

// The scan's loop with every stop mended; false when reading failed.
bool Scan(Lint& lint, RunState& state) {
  Files& files = lint.files;
  EntryFields fields;
  for (int64_t number = 1;; ++number) {
    Text line = NextLine(files, kListingFile);
    const int error = LastError(files);
    if (error > 0 && error != kInputPastEnd) return false;
    if (error == kInputPastEnd) {
      if (!TakeUnterminated(lint, state, fields, number, line)) return true;
      break;
    }
    const bool cut = LastReadCut(files, kListingFile);
    if (line.size() < kShortestLine) {
      if (!TextFollows(files, kListingFile)) break;  // the listing's natural end
      lint.found.push_back({number,
                            "shorter than 32 characters; a check stops here (fill it with "
                            "blanks to 32 characters to keep it)"});
      line.resize(kShortestLine, ' ');
    }
    if (cut) lint.found.push_back({number, "longer than 16 MiB; a check cuts it"});
    Follow(lint, state, fields, number, line);
    if (AtEnd(files, kListingFile)) {
      if (LastError(files) > 0) return false;
      if (TextAfterCtrlZ(files, kListingFile)) TellCtrlZ(lint, number + 1);
      break;
    }
  }
  EndRouting(state);
  return true;
}

// The listing's name: the word, or the settings' listing line. False after
// the reason was told (exit status 2).
bool LintedName(Run& run, const Text& word, Text* name) {
  if (!word.empty()) {
    *name = word;
  } else {
    if (!FileExists(run.files, kSettingsFileName)) {
      WriteErrorLine("--lint: no listing named, and no LSTCHK.CNF here to name one");
      run.exitStatus = kExitNoScan;
      return false;
    }
    if (!LoadSettings(run)) return false;
    CloseFile(run.files, kSettingsFile);
    *name = run.listingPath;
  }
  *name = SpelledOnDisk(run.files, *name, NameUse::kReading);
  return true;
}

void CannotRead(Run& run, const Text& listing, const char* what) {
  WriteErrorLine(listing + ": " + what + ": " + FailureReason(run.files));
  run.exitStatus = kExitNoScan;
}

}  // namespace

bool LintListing(Files& files, const Take& take) {
  Lint lint{files, take, {}, {}};
  RunState state;
  state.lost.runs = &lint.lost;
  const bool read = Scan(lint, state);
  HandOver(lint);
  return read;
}

void RunLint(Run& run, const Text& listingWord) {
  Text listing;
  if (!LintedName(run, listingWord, &listing)) return;
  OpenForReading(run.files, listing, kListingFile);
  if (LastError(run.files) > 0) return CannotRead(run, listing, "cannot open");
  bool any = false;
  Text out;
  const bool read = LintListing(run.files, [&](const LintFinding& finding) {
    any = true;
    out += listing;
    if (finding.line > 0) out += ":" + std::to_string(finding.line);
    out += ": " + finding.reason + StreamLineEnd();
    if (out.size() < kPrintChunk) return;
    PrintText(run.screen, out);
    out.clear();
  });
  if (!out.empty()) PrintText(run.screen, out);
  if (!read) return CannotRead(run, listing, "cannot read it whole");
  run.exitStatus = any ? kExitIncomplete : kExitComplete;
  if (run.screen.outputError == 0) return;
  WriteErrorLine("standard output: cannot write: " + OsErrorText(run.screen.outputError));
  run.exitStatus = kExitNoScan;
}

}  // namespace lstchk
