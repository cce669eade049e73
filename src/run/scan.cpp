#include "run/scan.h"

#include "listing/routing.h"
#include "screen/screen.h"

namespace lstchk {

namespace {

constexpr int kListingFile = 1;
constexpr size_t kShortestLine = 32;
constexpr char kEscKey = 27;

bool CreateOutput(Run& run, const Text& path, int number, const char* message) {
  OpenForWriting(run.files, path, number);
  if (LastError(run.files) <= 0) return true;
  ClearScreen(run.screen);
  PrintText(run.screen, message);
  PrintLine(run.screen, path);
  return false;
}

}  // namespace

bool OpenScanFiles(Run& run) {
  // A listing that cannot be opened shows as a failed first read.
  OpenForReading(run.files, run.listingPath, kListingFile);
  return CreateOutput(run, run.newListingPath, kNewListingFile, "Unable to open output file ") &&
         CreateOutput(run, run.trashPath, kTrashFile, "Unable to open trashcan file ");
}

void ScanListing(Run& run) {
  run.state.entryNumber = 1;
  // The order of the tests is part of the behaviour: a line that fails the
  // error, key or length test is not processed, and the end test comes
  // only after a processed line.
  for (;;) {
    Text line = NextLine(run.files, kListingFile);
    if (LastError(run.files) > 0) return;
    Text key = PollKey(run.screen);
    if (key.size() == 1 && key[0] == kEscKey) return;
    if (line.size() < kShortestLine) return;
    ProcessLine(run, line);
    if (AtEnd(run.files, kListingFile)) return;
  }
}

}  // namespace lstchk
