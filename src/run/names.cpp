#include "run/names.h"

#include "run/command_line.h"
#include "run/settings.h"
#include "screen/screen.h"

namespace lstchk {

namespace {

// The listing must exist; the message shows the name as it was given.
bool ListingExists(Run& run, bool fromCommand) {
  if (FileExists(run.files, run.listingPath)) return true;
  if (fromCommand) {
    PrintText(run.screen, "FMS directory <");
    PrintText(run.screen, run.listingPath);
    PrintLine(run.screen, "> not found.");
  } else {
    PrintText(run.screen, "FMS directory ");
    PrintText(run.screen, run.listingPath);
    PrintLine(run.screen, " not found.");
  }
  return false;
}

// Opening an output empties it, so no output may name the listing or the
// other output, under the same text or another one for the same file.
bool OutputsAreSafe(Run& run) {
  if (run.listingPath == run.newListingPath ||
      SameFile(run.files, run.listingPath, run.newListingPath)) {
    PrintLine(run.screen, "Input and Output filenames cannot ");
    PrintLine(run.screen, "be identical!");
    return false;
  }
  if (run.trashPath == run.listingPath || run.trashPath == run.newListingPath ||
      SameFile(run.files, run.trashPath, run.listingPath) ||
      SameFile(run.files, run.trashPath, run.newListingPath)) {
    PrintLine(run.screen, "Trashcan file cannot be the Input or Output file!");
    return false;
  }
  return true;
}

}  // namespace

bool ResolveNames(Run& run, const Text& commandTail) {
  CommandWords words;
  const bool fromCommand = !commandTail.empty();
  if (fromCommand) {
    words = SplitCommandTail(commandTail);
    run.listingPath = words.first;
  }
  if (!ListingExists(run, fromCommand)) return false;
  if (fromCommand) {
    if (words.second.empty()) {
      PrintText(run.screen, "Path/Filename of new FMS directory to be created --> ");
      words.second = ReadLine(run.screen);
    }
    run.newListingPath = words.second;
  } else {
    run.newListingPath = ReadNewListingPath(run);
  }
  if (run.newListingPath.empty()) {
    PrintLine(run.screen, "Output filename not specified.");
    return false;
  }
  run.listingPath = UpperCase(run.listingPath);
  run.newListingPath = UpperCase(run.newListingPath);
  run.trashPath = UpperCase(words.third.empty() ? Text(kDefaultTrashName) : words.third);
  return OutputsAreSafe(run);
}

}  // namespace lstchk
