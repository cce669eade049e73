#include "run/names.h"

#include <initializer_list>

#include "run/command_line.h"
#include "run/outcome.h"
#include "run/settings.h"
#include "screen/screen.h"

namespace lstchk {

namespace {

// The listing must exist; the message shows the name as it was given.
bool ListingExists(Run& run, bool fromCommand) {
  if (FileExists(run.files, run.listingPath)) return true;
  const Text shown = SpelledOnDisk(run.files, run.listingPath, NameUse::kReading);
  if (fromCommand) {
    PrintText(run.screen, "FMS directory <");
    PrintText(run.screen, shown);
    PrintLine(run.screen, "> not found.");
  } else {
    PrintText(run.screen, "FMS directory ");
    PrintText(run.screen, shown);
    PrintLine(run.screen, " not found.");
  }
  EndBeforeScan(run, shown.empty() ? Text("no listing named") : shown + ": listing not found");
  return false;
}

// Names are compared as DOS compares them, ignoring case.
bool SameName(Run& run, const Text& a, const Text& b) {
  return UpperCase(a) == UpperCase(b) || SameFile(run.files, a, b);
}

// Opening an output empties it, so no output may name the listing, the
// settings or the other output, under the same text or another one for
// the same file. The open outputs are checked again (OpenScanFiles).
Clash ClashOfNames(Run& run) {
  if (SameName(run, run.newListingPath, run.listingPath)) return Clash::kNewIsListing;
  if (SameName(run, run.newListingPath, kSettingsFileName)) return Clash::kNewIsSettings;
  if (SameName(run, run.trashPath, run.listingPath) ||
      SameName(run, run.trashPath, run.newListingPath))
    return Clash::kTrashIsListingOrNew;
  if (SameName(run, run.trashPath, kSettingsFileName)) return Clash::kTrashIsSettings;
  const Text& unlisted = run.unlisted.path;
  if (!run.unlisted.wanted) return Clash::kNone;
  if (SameName(run, unlisted, run.listingPath) || SameName(run, unlisted, run.newListingPath) ||
      SameName(run, unlisted, run.trashPath))
    return Clash::kUnlistedIsListingOrOutput;
  if (SameName(run, unlisted, kSettingsFileName)) return Clash::kUnlistedIsSettings;
  return Clash::kNone;
}

}  // namespace

bool ResolveNames(Run& run, const CommandLine& commandLine) {
  CommandWords words = commandLine.words;
  const bool fromCommand = commandLine.wordCount > 0;
  if (fromCommand) run.listingPath = words.first;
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
    EndBeforeScan(run, "no new listing named");
    return false;
  }
  run.trashPath = words.third.empty() ? Text(kDefaultTrashName) : words.third;
  // From here on each name is what the disk holds wherever it holds it:
  // it opens the same file, and the operator sees the name to use next.
  run.listingPath = SpelledOnDisk(run.files, run.listingPath, NameUse::kReading);
  run.newListingPath = SpelledOnDisk(run.files, run.newListingPath, NameUse::kWriting);
  run.trashPath = SpelledOnDisk(run.files, run.trashPath, NameUse::kWriting);
  if (run.unlisted.wanted)
    run.unlisted.path = SpelledOnDisk(run.files, run.unlisted.path, NameUse::kWriting);
  const Clash clash = ClashOfNames(run);
  if (clash == Clash::kNone) return true;
  RefuseClash(run, clash);
  return false;
}

void RefuseClash(Run& run, Clash clash) {
  auto refuse = [&run](std::initializer_list<const char*> lines, const Text& reason) {
    for (const char* line : lines) PrintLine(run.screen, line);
    EndBeforeScan(run, reason);
  };
  switch (clash) {
    case Clash::kNone: return;
    case Clash::kNewIsListing:
      return refuse({"Input and Output filenames cannot ", "be identical!"},
                    run.newListingPath + ": the new listing is the listing itself");
    case Clash::kNewIsSettings:
      return refuse({"Output file cannot be LSTCHK.CNF!"},
                    run.newListingPath + ": the new listing is LSTCHK.CNF");
    case Clash::kTrashIsListingOrNew:
      return refuse({"Trashcan file cannot be the Input or Output file!"},
                    run.trashPath + ": the trash file is the listing or the new listing");
    case Clash::kTrashIsSettings:
      return refuse({"Trashcan file cannot be LSTCHK.CNF!"},
                    run.trashPath + ": the trash file is LSTCHK.CNF");
    case Clash::kUnlistedIsListingOrOutput:
      return refuse({"Unlisted file cannot be the Input, Output or Trashcan file!"},
                    run.unlisted.path +
                        ": the unlisted file is the listing, the new listing or the trash file");
    case Clash::kUnlistedIsSettings:
      return refuse({"Unlisted file cannot be LSTCHK.CNF!"},
                    run.unlisted.path + ": the unlisted file is LSTCHK.CNF");
  }
}

}  // namespace lstchk
