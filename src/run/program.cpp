#include "run/program.h"

#include "run/names.h"
#include "run/scan.h"
#include "run/settings.h"
#include "run/setup_dialog.h"
#include "screen/long_date.h"
#include "screen/progress_screen.h"
#include "screen/screen.h"

namespace lstchk {

namespace {

constexpr const char* kUsageLines[] = {
    "Checks an FMS listing against the download directories of LSTCHK.CNF.",
    "",
    "Usage: lstchk [LISTING [NEW-LISTING [TRASH-FILE]]]",
    "       lstchk --help | --version",
    "",
    "Run it in the directory that holds LSTCHK.CNF; without that file it asks",
    "for the settings and writes it. The words override the listing and the",
    "new listing named in LSTCHK.CNF and name the file that takes the entries",
    "not found (NOTFOUND.TXT by default). Esc stops a scan. See lstchk(1).",
};

// The information words are answered before anything else: no terminal is
// attached, no screen cleared, no file looked at.
bool AnswerInformationWord(Run& run, const Text& commandTail) {
  if (commandTail == "--version") {
    PrintLine(run.screen, kTitleText);
    return true;
  }
  if (commandTail == "--help") {
    PrintLine(run.screen, kTitleText);
    for (const char* line : kUsageLines) PrintLine(run.screen, line);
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

void RunProgram(Run& run, const Text& commandTail) {
  if (AnswerInformationWord(run, commandTail)) return;
  OpenScreen(run.screen);
  run.titleText = kTitleText;
  ClearScreen(run.screen);
  if (!FileExists(run.files, kSettingsFileName)) {
    RunSetupDialog(run);  // the command line plays no part in it
    return;
  }
  if (!LoadSettings(run)) return;
  if (!ResolveNames(run, commandTail)) return;
  CloseFile(run.files, kSettingsFile);
  DrawScreen(run);
  if (!OpenScanFiles(run)) return;
  ScanListing(run);
  PrintSummary(run);
}

int EndProgram(Run& run) {
  CloseAllFiles(run.files);
  CloseScreen(run.screen);
  return 0;
}

}  // namespace lstchk
