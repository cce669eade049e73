/*
 * Reads the settings in one forward pass over a single open file: the count, the directories, the
 * listing path, then the new listing path. LoadSettings stops before the last of these and leaves
 * the file open, so ReadNewListingPath depends on a LoadSettings that returned true, with no other
 * read of the file between them. The check for a name that is no file asks about the name alone
 * and opens nothing.
 */
#include "run/settings.h"

#include "run/outcome.h"
#include "screen/screen.h"

namespace lstchk {

bool LoadSettings(Run& run) {
  Files& files = run.files;
  Settings& settings = run.settings;
  // The file was there at start-up; a failed open shows as empty reads,
  // and the standard error gives the system's words for it.
  OpenForReading(files, kSettingsFileName, kSettingsFile);
  // Taken before the calls below can replace the last error.
  const Text unreadable = LastError(files) > 0 ? "LSTCHK.CNF: cannot open: " + FailureReason(files)
                                               : Text();
  // WriteUnlisted later compares files by this identity, to leave the settings file out of its
  // list.
  run.settingsFile = IdentityOfOpen(files, kSettingsFile);
  settings.directoryCount = ReadNumber(files, kSettingsFile);
  // A failed open also ends here, as its empty read counts as 0; only the reason passed on tells
  // the two apart.
  if (settings.directoryCount == 0) {
    PrintLine(run.screen, "Configuration file LSTCHK.CNF not valid.");
    EndBeforeScan(run, !unreadable.empty() ? unreadable
                                           : Text("LSTCHK.CNF: no valid count of download "
                                                  "directories on its first line"));
    return false;
  }
  if (settings.directoryCount > kMaxDirectories) {
    PrintText(run.screen, "LSTCHK can handle a maximum of 50 ");
    PrintLine(run.screen, "file directories.");
    PrintLine(run.screen, "Redo the LSTCHK.CNF file.");
    EndBeforeScan(run, kTooManyDirectories);
    return false;
  }
  // A negative count is accepted and reads no directory line.
  size_t widest = 0;
  // Slots start at 1, so code counting directories from 0 reads slot at + 1.
  for (int i = 1; i <= settings.directoryCount; ++i) {
    settings.downloadDirs[i] = NextLineAnyEnd(files, kSettingsFile);
    if (settings.downloadDirs[i].size() > widest) widest = settings.downloadDirs[i].size();
  }
  // A longest path of 20 characters gives 34; with no directory it is 14.
  settings.widestDir = static_cast<int>(widest) + 14;
  run.listingPath = NextLineAnyEnd(files, kSettingsFile);
  return true;
}

Text ReadNewListingPath(Run& run) { return ReadItem(run.files, kSettingsFile); }

namespace {

const char* KindName(NotAFile kind) {
  switch (kind) {
    case NotAFile::kDirectory: return "a directory";
    case NotAFile::kFifo: return "a FIFO";
    case NotAFile::kDevice: return "a device";
    case NotAFile::kSocket: return "a socket";
    // kNothing does not get here: the caller returns first.
    default: return "a special file";
  }
}

}  // namespace

bool RefuseSettingsThatAreNoFile(Run& run) {
  const NotAFile kind = WhatBearsName(run.files, kSettingsFileName);
  if (kind == NotAFile::kNothing) return false;
  const Text what = KindName(kind);
  PrintLine(run.screen, "LSTCHK.CNF is " + what + ", not a file: remove or rename it.");
  EndBeforeScan(run, "LSTCHK.CNF: " + what + ", not a file");
  return true;
}

}  // namespace lstchk
