#include "run/setup_dialog.h"

#include "run/program.h"
#include "run/settings.h"
#include "screen/screen.h"
#include "textio/partial_file.h"

namespace lstchk {

namespace {

constexpr char kSettingsMissing[] =
    "LSTCHK.CNF is missing; run lstchk in this directory at a terminal and answer its "
    "questions to make it";

// Every end but a saved file: nothing was checked. Without a terminal the
// dialog cannot be answered, and the standard error says so.
void NotSaved(Run& run, const Text& reason) {
  EndBeforeScan(run, run.screen.inputEnded ? Text(kSettingsMissing) : reason);
}

// Nothing is printed on an abort: the partly written file goes away.
void Abort(Run& run) {
  CloseFile(run.files, kSettingsFile);
  DeleteFiles(run.files, kSettingsFileName);
  NotSaved(run, "setup ended; LSTCHK.CNF was not saved");
}

// Asks for one path; empty when the operator gave none.
Text AskPath(Run& run, const Text& prompt) {
  PrintText(run.screen, prompt);
  return UpperCase(ReadLine(run.screen));
}

// Writes the directories and the two paths as they are accepted. Returns
// false after an abort.
bool AskAndWrite(Run& run, int16_t count) {
  Files& files = run.files;
  for (int i = 1; i <= count; ++i) {
    Text dir = AskPath(run, "Directory path #" + IntToText(i) + " --> ");
    if (dir.empty()) return false;
    if (dir.back() != '\\') dir += '\\';
    WriteLine(files, kSettingsFile, dir);
  }
  Text listing = AskPath(run, "Path/Filename of FMS directory --> ");
  if (listing.empty()) return false;
  WriteLine(files, kSettingsFile, listing);
  Text newListing = AskPath(run, "Path/Filename of new FMS to be created --> ");
  if (newListing.empty()) return false;
  if (listing == newListing) {
    PrintLine(run.screen, "Input and output filenames cannot be identical!");
    return false;
  }
  WriteLine(files, kSettingsFile, newListing);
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
void Confirm(Run& run, bool written, const Text& failure) {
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
      DeleteFiles(run.files, kSettingsFileName);
      PrintLine(screen, "Unable to write LSTCHK.CNF");
      EndBeforeScan(run, "LSTCHK.CNF: cannot write: " + failure);
      return;
    }
    if (first == 'N') {
      DeleteFiles(run.files, kSettingsFileName);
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
    NotSaved(run, "setup ended; LSTCHK.CNF was not made");
    return;
  }
  if (count > kMaxDirectories) {
    PrintLine(screen, "Sorry, 50 directories max.");
    NotSaved(run, kTooManyDirectories);
    return;
  }
  OpenForWriting(run.files, kSettingsFileName, kSettingsFile);
  const bool created = LastError(run.files) <= 0;
  Text failure = created ? Text() : FailureReason(run.files);
  // Created afresh in the current directory under the name as given: a
  // break or a signal before Y deletes it, as an abort does.
  if (created) DeleteOnExit(kSettingsFileName, IdentityOfOpen(run.files, kSettingsFile));
  WriteLine(run.files, kSettingsFile, countText);
  if (AskAndWrite(run, count)) {
    const bool written = CloseWritten(run, created);
    if (created && !written) failure = FailureReason(run.files);
    ShowWrittenFile(run);
    Confirm(run, written, failure);
  } else {
    Abort(run);
  }
  ForgetPartialFile();
}

}  // namespace lstchk
