#include "run/program.h"

#include "run/names.h"
#include "run/scan.h"
#include "run/settings.h"
#include "run/setup_dialog.h"
#include "screen/long_date.h"
#include "screen/progress_screen.h"
#include "screen/screen.h"
#include "screen/standard_streams.h"

namespace lstchk {

namespace {

// The manual as the host installs it: a page on POSIX, a text beside
// lstchk.exe on Windows.
constexpr char kManualLine[] = "Esc stops a scan. See " LSTCHK_MANUAL_NAME ".";

constexpr const char* kUsageLines[] = {
    "Checks an FMS listing against the download directories of LSTCHK.CNF.",
    "",
    "Usage: lstchk [--] [LISTING [NEW-LISTING [TRASH-FILE]]]",
    "       lstchk -h | --help | -V | --version",
    "",
    "Run it in the directory that holds LSTCHK.CNF; without that file it asks",
    "for the settings and writes it. The words override the listing and the",
    "new listing named in LSTCHK.CNF and name the file that takes the entries",
    "not found (NOTFOUND.TXT by default); after -- a name may begin with -.",
    kManualLine,
    "",
    "Exit status: 0 the whole listing was checked and both files written, or",
    "LSTCHK.CNF was saved; 1 the files are incomplete (the summary's WARNING",
    "says why); 2 nothing was checked (the message says why); 130 Ctrl-C.",
};

constexpr char kUsageSummary[] =
    "usage: lstchk [--] [LISTING [NEW-LISTING [TRASH-FILE]]] | --help | --version";

// The options are answered before anything else: no terminal is attached,
// no screen cleared, no file looked at. True when one was.
bool AnswerOption(Run& run, const CommandLine& commandLine) {
  switch (commandLine.command) {
    case Command::kCheck: return false;
    case Command::kVersion: PrintLine(run.screen, kTitleText); return true;
    case Command::kHelp:
      PrintLine(run.screen, kTitleText);
      for (const char* line : kUsageLines) PrintLine(run.screen, line);
      return true;
    case Command::kBadOption:
      WriteErrorLine("unknown option " + commandLine.badOption + "; " + kUsageSummary);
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

}  // namespace

void RunProgram(Run& run, const CommandLine& commandLine) {
  if (AnswerOption(run, commandLine)) return;
  OpenScreen(run.screen);
  run.titleText = kTitleText;
  ClearScreen(run.screen);
  if (!FileExists(run.files, kSettingsFileName)) {
    RunSetupDialog(run);  // the command line plays no part in it
    return;
  }
  if (!LoadSettings(run)) {
    EndBeforeScan(run,
                  run.settings.directoryCount == 0
                      ? Text("LSTCHK.CNF: no valid count of download directories on its first line")
                      : Text(kTooManyDirectories));
    return;
  }
  if (!ResolveNames(run, commandLine.tail)) return;
  CloseFile(run.files, kSettingsFile);
  DrawScreen(run);
  if (!OpenScanFiles(run)) return;
  const ScanEnd end = ScanListing(run);
  PrintSummary(run, end);
}

void EndBeforeScan(Run& run, const Text& reason) {
  run.exitStatus = kExitNoScan;
  ReportOnErrorStream(run.screen, reason);
}

int EndProgram(Run& run) {
  CloseAllFiles(run.files);
  CloseScreen(run.screen);
  return run.exitStatus;
}

}  // namespace lstchk
