// The lint over arbitrary listings, beside a check of the same listing on
// a board of one download directory: the findings come in listing order,
// a listing with none is checked to its natural end with no line cut or
// lost, and the line a check stops at is among them.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "run/lint.h"
#include "run/scan.h"
#include "textio/file_numbers.h"

namespace {

using lstchk::fuzz::Check;

std::vector<lstchk::LintFinding> Lint(const std::string& listing) {
  lstchk::Files files;
  lstchk::OpenForReading(files, listing, lstchk::kListingFile);
  std::vector<lstchk::LintFinding> findings;
  Check(lstchk::LintListing(files, [&](const lstchk::LintFinding& f) { findings.push_back(f); }),
        "a listing on the disk is read whole");
  lstchk::CloseAllFiles(files);
  return findings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = lstchk::fuzz::ScratchDir();
  const std::string listing = root + "/master.fms";
  lstchk::fuzz::WriteWholeFile(listing, data, size);
  lstchk::fuzz::WriteWholeFile(root + "/UTIL.ZIP", "12345", 5);
  const std::vector<lstchk::LintFinding> lint = Lint(listing);
  for (size_t i = 1; i < lint.size(); ++i)
    Check(lint[i - 1].line <= lint[i].line, "the findings come in listing order");

  lstchk::Run run;
  run.screen.outFd = lstchk::fuzz::DevNullFd();
  static const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  run.screen.inFd = input;
  run.settings.directoryCount = 1;
  run.settings.downloadDirs[1] = root + "/";
  run.listingPath = listing;
  run.newListingPath = root + "/new.lst";
  run.trashPath = root + "/trash.txt";
  Check(lstchk::OpenScanFiles(run), "the check's files open");
  const lstchk::ScanEnd end = lstchk::ScanListing(run);
  lstchk::CloseAllFiles(run.files);

  if (lint.empty())
    Check(end.stop == lstchk::ScanStop::kNaturalEnd && end.longLine == 0 &&
              run.state.lost.count == 0,
          "a listing the lint finds nothing in is checked whole");
  if (end.stop == lstchk::ScanStop::kShortLine) {
    bool told = false;
    for (const lstchk::LintFinding& f : lint)
      told = told || (f.line == end.lineNumber && f.reason.rfind("shorter", 0) == 0);
    Check(told, "the short line a check stops at is told");
  }
  return 0;
}
