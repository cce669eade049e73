#include "run/program.h"

#include "host/archive.h"
#include "host/exit_actions.h"
#include "host/os_files.h"
#include "run/lint.h"
#include "run/names.h"
#include "run/scan.h"
#include "run/settings.h"
#include "run/setup_dialog.h"
#include "run/unlisted.h"
#include "run/usage.h"
#include "screen/long_date.h"
#include "screen/progress_screen.h"
#include "screen/screen.h"
#include "screen/standard_streams.h"

namespace lstchk {

namespace {

// The manual as the host installs it: a page on POSIX, a text beside
// lstchk.exe on Windows.
constexpr char kManualLine[] = "Esc stops a scan. See " LSTCHK_MANUAL_NAME ".";

// The Windows program is built without the archive library.
constexpr char kNoArchivesLine[] = "(This build reads no archives: no FILE_ID.DIZ descriptions.)";

constexpr const char* kUsageLines[] = {
    "Checks an FMS listing against the download directories of LSTCHK.CNF.",
    "",
    "Usage: lstchk [--unlisted FILE] [--] [LISTING [NEW-LISTING [TRASH-FILE]]]",
    "       lstchk --lint [LISTING]",
    kUsageOptionsLine,
    "",
    "Run it in the directory that holds LSTCHK.CNF; without that file it asks",
    "for the settings and writes it. The words override the listing and the",
    "new listing named in LSTCHK.CNF and name the file that takes the entries",
    "not found (NOTFOUND.TXT by default); after -- a name may begin with -.",
    "--unlisted FILE (or --unlisted=FILE) also writes, after a complete check,",
    "the files of the download directories that no entry names, as entries",
    "ready to append to the listing, an archive's FILE_ID.DIZ as description.",
    kNoArchivesLine,
    "--lint prints every line of the listing that a check would stop at or",
    "lose, as LISTING:LINE: reason, and reads nothing else: status 0 when it",
    "prints nothing, 1 when it prints lines, 2 when the listing cannot be read.",
    kManualLine,
    "",
    "Exit status: 0 every line of the listing is in one of the two files, or",
    "LSTCHK.CNF was saved; 1 the files are incomplete (each WARNING says why)",
    "or the summary or this text went unwritten; 2 nothing was checked (the message",
    kUsageStatusEnd,
};

constexpr char kUsageSummary[] =
    "usage: lstchk [--unlisted FILE] [--] [LISTING [NEW-LISTING [TRASH-FILE]]] | --lint "
    "[LISTING] | --help | --version";

// A text that did not reach the standard output (a full disk, a closed
// pipe), the answer to --help or the summary of a whole run, is no
// answer: a script must not take the missing text for the program's. A
// refusal keeps its own status.
void FailIfUnwritten(Run& run) {
  if (run.screen.outputError == 0) return;
  WriteErrorLine("standard output: cannot write: " + OsErrorText(run.screen.outputError));
  if (run.exitStatus == kExitComplete) run.exitStatus = kExitIncomplete;
}

// The options are answered before anything else: no terminal is attached,
// no screen cleared, no file looked at. True when one was.
bool AnswerOption(Run& run, const CommandLine& commandLine) {
  switch (commandLine.command) {
    case Command::kCheck: return false;
    case Command::kLint: RunLint(run, commandLine.words.first); return true;
    case Command::kMisused:
      WriteErrorLine(commandLine.badOption + "; " + kUsageSummary);
      run.exitStatus = kExitNoScan;
      return true;
    case Command::kVersion:
      PrintLine(run.screen, kTitleText);
      FailIfUnwritten(run);
      return true;
    case Command::kHelp:
      PrintLine(run.screen, kTitleText);
      for (const char* line : kUsageLines)
        if (line != kNoArchivesLine || !ReadsArchives()) PrintLine(run.screen, line);
      FailIfUnwritten(run);
      return true;
    case Command::kBadOption:
      WriteErrorLine("unknown option " + commandLine.badOption + "; " + kUsageSummary);
      run.exitStatus = kExitNoScan;
      return true;
    case Command::kExtraWord:
      WriteErrorLine("a fourth word \"" + commandLine.badOption + "\": at most three names; " +
                     kUsageSummary);
      run.exitStatus = kExitNoScan;
      return true;
  }
  return false;
}

void DrawScreen(Run& run) {
  ProgressInputs inputs;
  inputs.titleText = run.titleText;
  inputs.longDate = SystemDateText();
  FormatLongDate(inputs.longDate);
  inputs.listingPath = run.listingPath;
  inputs.newListingPath = run.newListingPath;
  inputs.trashPath = run.trashPath;
  inputs.widestDir = run.settings.widestDir;
  run.geometry = DrawProgressScreen(run.screen, inputs);
}

// The run that checks the listing, from the settings to the summary.
void CheckListing(Run& run, const CommandLine& commandLine) {
  NoteStartStage(StartStage::kOutputsUntouched);
  if (!LoadSettings(run)) return;
  run.unlisted.wanted = commandLine.unlisted;
  run.unlisted.path = commandLine.unlistedPath;
  if (!ResolveNames(run, commandLine)) return;
  CloseFile(run.files, kSettingsFile);
  DrawScreen(run);
  if (!OpenScanFiles(run)) return;
  PrepareUnlisted(run);
  const ScanEnd end = ScanListing(run);
  WriteUnlisted(run, end);
  PrintSummary(run, end);
}

}  // namespace

void RunProgram(Run& run, const CommandLine& commandLine) {
  if (AnswerOption(run, commandLine)) return;
  OpenScreen(run.screen);
  run.titleText = kTitleText;
  ClearScreen(run.screen);
  if (!FileExists(run.files, kSettingsFileName)) {
    if (RefuseSettingsThatAreNoFile(run)) return;
    RunSetupDialog(run);  // the command line plays no part in it
    return;
  }
  CheckListing(run, commandLine);
  FailIfUnwritten(run);
}

int EndProgram(Run& run) {
  CloseAllFiles(run.files);
  CloseScreen(run.screen);
  // A break that stopped the scan ends the program as it would have ended
  // it, now that the summary is out and every file is closed.
  EndByRecordedBreak();
  return run.exitStatus;
}

}  // namespace lstchk
