#include "run/setup_dialog.h"

#include "host/partial_file.h"
#include "run/outcome.h"
#include "run/settings.h"
#include "screen/screen.h"

namespace lstchk {

namespace {

constexpr char kAppearedMeanwhile[] = "LSTCHK.CNF appeared meanwhile; it was left as it is.";
constexpr char kSettingsMissing[] =
    "LSTCHK.CNF is missing; run lstchk in this directory at a terminal and answer its "
    "questions to make it";

// Every end but a saved file: nothing was checked. Without a terminal the
// dialog cannot be answered, and the standard error says so.
void NotSaved(Run& run, const Text& reason) {
  EndBeforeScan(run, run.screen.inputEnded ? Text(kSettingsMissing) : reason);
}

// An end that no other message tells: said on the screen too, so that an
// operator who pressed Enter sees why the program ended.
void EndedUnsaved(Run& run, const Text& reason) {
  PrintLine(run.screen, reason);
  NotSaved(run, reason);
}

// Deletes LSTCHK.CNF only while it is the file the dialog made: one that
// another program put under the name since is not the dialog's to delete.
void DeleteOwnFile(Run& run, const FileIdentity& own) {
  DeleteIfSame(run.files, kSettingsFileName, own);
}

// The partly written file goes away.
void Abort(Run& run, const FileIdentity& own) {
  CloseFile(run.files, kSettingsFile);
  DeleteOwnFile(run, own);
  EndedUnsaved(run, "setup ended; LSTCHK.CNF was not saved");
}

// The dialog promises each answer is written at once: its line goes to
// the kernel as soon as it is accepted, not when the file is closed.
void WriteAnswer(Run& run, const Text& line) {
  WriteLine(run.files, kSettingsFile, line);
  FlushOutputs(run.files);
}

// Asks for one path; empty when the operator gave none.
Text AskPath(Run& run, const Text& prompt) {
  PrintText(run.screen, prompt);
  return UpperCase(ReadLine(run.screen));
}

// Writes the directories and the two paths as they are accepted. Returns
// false after an abort.
bool AskAndWrite(Run& run, int16_t count) {
  for (int i = 1; i <= count; ++i) {
    Text dir = AskPath(run, "Directory path #" + IntToText(i) + " --> ");
    if (dir.empty()) return false;
    if (dir.back() != '\\') dir += '\\';
    WriteAnswer(run, dir);
  }
  Text listing = AskPath(run, "Path/Filename of FMS directory --> ");
  if (listing.empty()) return false;
  WriteAnswer(run, listing);
  Text newListing = AskPath(run, "Path/Filename of new FMS to be created --> ");
  if (newListing.empty()) return false;
  if (listing == newListing) {
    PrintLine(run.screen, "Input and output filenames cannot be identical!");
    return false;
  }
  WriteAnswer(run, newListing);
  return true;
}

// Closes the written file; false when it could not be created or some line
// of it did not reach the disk whole.
bool CloseWritten(Run& run, bool created) {
  Files& files = run.files;
  const bool written = created && !WriteFailed(files, kSettingsFile);
  CloseFile(files, kSettingsFile);
  return written && LastError(files) <= 0;
}

// Shows the file as the item reader sees it, not the answers as typed.
void ShowWrittenFile(Run& run) {
  Files& files = run.files;
  Screen& screen = run.screen;
  PrintLine(screen, "");
  PrintLine(screen, "We have:");
  PrintLine(screen, "");
  OpenForReading(files, kSettingsFileName, kSettingsFile);
  Text item = ReadItem(files, kSettingsFile);
  PrintText(screen, item);
  PrintLine(screen, " download directories, which are:");
  const int16_t count = Low16(TextToInt(item));
  for (int i = 1; i <= count; ++i) PrintLine(screen, ReadItem(files, kSettingsFile));
  PrintLine(screen, "");
  item = ReadItem(files, kSettingsFile);
  PrintText(screen, "FMS directory is ");
  PrintLine(screen, item);
  item = ReadItem(files, kSettingsFile);
  PrintText(screen, "New filename to be created by this program is ");
  PrintLine(screen, item);
  CloseFile(files, kSettingsFile);
  PrintLine(screen, "");
}

// Y keeps the file, N deletes it; anything else asks again. When the input
// has ended no answer can come any more, and that counts as N. A file that
// could not be written whole is not kept on Y either: the next run would
// fail on it.
void Confirm(Run& run, bool written, const Text& failure, const FileIdentity& own) {
  Screen& screen = run.screen;
  for (;;) {
    PrintText(screen, "Is the above correct? ");
    const Text answer = ReadLine(screen);
    const bool no = answer.empty() && screen.inputEnded;
    if (answer.empty() && !no) continue;
    const char first = no ? 'N' : UpperCase(LeftPart(answer, 1))[0];
    if (first == 'Y' && written) {
      ForgetPartialFile();  // kept from here on, whatever ends the program
      PrintText(screen, "Configuration file LSTCHK.CNF saved ");
      PrintLine(screen, "on default drive.");
      return;
    }
    if (first == 'Y') {
      DeleteOwnFile(run, own);
      PrintLine(screen, "Unable to write LSTCHK.CNF");
      EndBeforeScan(run, "LSTCHK.CNF: cannot write: " + failure);
      return;
    }
    if (first == 'N') {
      DeleteOwnFile(run, own);
      PrintLine(screen, "Configuration file LSTCHK.CNF deleted.");
      NotSaved(run, "LSTCHK.CNF was not confirmed and is deleted");
      return;
    }
  }
}

}  // namespace

void RunSetupDialog(Run& run) {
  Screen& screen = run.screen;
  WriteAt(screen, Text("Configuration file ") + kSettingsFileName + " not found.", 3, 1, 14);
  WriteAt(screen, "Press [ENTER] at any of the following prompts to abort.", 5, 1, 14);
  WriteAt(screen, "Enter number of download directories in your system: ", 7, 1, 3);
  PlaceCursor(screen, 7, 57);
  const Text countText = ReadLine(screen);
  const int16_t count = Low16(TextToInt(countText));
  if (count < 1) {
    EndedUnsaved(run, "setup ended; LSTCHK.CNF was not made");
    return;
  }
  if (count > kMaxDirectories) {
    PrintLine(screen, "Sorry, 50 directories max.");
    NotSaved(run, kTooManyDirectories);
    return;
  }
  // A LSTCHK.CNF made by someone else while the dialog waited is never
  // opened, let alone emptied or deleted.
  if (!CreateNew(run.files, kSettingsFileName, kSettingsFile)) {
    PrintLine(screen, kAppearedMeanwhile);
    EndBeforeScan(run, kAppearedMeanwhile);
    return;
  }
  const bool created = LastError(run.files) <= 0;
  Text failure = created ? Text() : FailureReason(run.files);
  // Created afresh in the current directory under the name as given: every
  // way out but Y deletes it, a break or a signal included, and only while
  // it is still this file.
  const FileIdentity own = IdentityOfOpen(run.files, kSettingsFile);
  if (created) DeleteOnExit(kSettingsFileName, own);
  WriteAnswer(run, countText);
  if (AskAndWrite(run, count)) {
    const bool written = CloseWritten(run, created);
    if (created && !written)
      failure = WriteFailed(run.files, kSettingsFile) ? WriteFailureReason(run.files, kSettingsFile)
                                                      : FailureReason(run.files);
    ShowWrittenFile(run);
    Confirm(run, written, failure, own);
  } else {
    Abort(run, own);
  }
  ForgetPartialFile();
}

}  // namespace lstchk
