// The lint agrees with the check: over generated listings with faults of
// every kind and over the fuzz corpus, a listing the lint finds nothing in
// is checked with no early end and no lost line, and each warning of the
// check is among the lint's findings.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "run/e2e_support.h"
#include "run/lint.h"
#include "run/scan.h"
#include "textio/file_numbers.h"

namespace lstchk::testing {
namespace {

struct Checked {
  ScanEnd end;
  LostLines lost;
};

// A check in this process on a board of one download directory that holds
// UTIL.ZIP, with no screen and an input that has ended.
Checked CheckListing(const TempDir& dir, const std::string& listing) {
  Run run;
  run.screen.outFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  run.screen.inFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  run.settings.directoryCount = 1;
  run.settings.downloadDirs[1] = dir.Path("dl/");
  run.listingPath = listing;
  run.newListingPath = dir.Path("new.lst");
  run.trashPath = dir.Path("trash.txt");
  Checked checked;
  EXPECT_TRUE(OpenScanFiles(run));
  checked.end = ScanListing(run);
  checked.lost = run.state.lost;
  CloseAllFiles(run.files);
  close(run.screen.outFd);
  close(run.screen.inFd);
  return checked;
}

std::vector<LintFinding> LintOf(const std::string& listing) {
  Files files;
  OpenForReading(files, listing, kListingFile);
  std::vector<LintFinding> findings;
  EXPECT_TRUE(LintListing(files, [&](const LintFinding& f) { findings.push_back(f); }));
  CloseAllFiles(files);
  return findings;
}

bool Has(const std::vector<LintFinding>& findings, int64_t line, const std::string& start) {
  return std::any_of(findings.begin(), findings.end(), [&](const LintFinding& f) {
    return f.line == line && f.reason.compare(0, start.size(), start) == 0;
  });
}

bool IsLost(const LintFinding& f) { return f.reason.find("description line") != Text::npos; }

::testing::AssertionResult Agree(const TempDir& dir, const std::string& bytes) {
  const std::string listing = dir.Path("master.fms");
  WriteFile(listing, bytes);
  const Checked check = CheckListing(dir, listing);
  const std::vector<LintFinding> lint = LintOf(listing);
  for (size_t i = 1; i < lint.size(); ++i)
    if (lint[i].line < lint[i - 1].line) return ::testing::AssertionFailure() << "out of order";
  const ScanEnd& end = check.end;
  switch (end.stop) {
    case ScanStop::kShortLine:
      if (!Has(lint, end.lineNumber, "shorter than 32"))
        return ::testing::AssertionFailure() << "short line " << end.lineNumber << " not told";
      return ::testing::AssertionSuccess();
    case ScanStop::kNoCrLineEnds:
      if (!Has(lint, 0, "no CR line ends")) return ::testing::AssertionFailure() << "no CR";
      return ::testing::AssertionSuccess();
    case ScanStop::kUnterminatedLine:
      if (!Has(lint, end.lineNumber, "the last line has no line end"))
        return ::testing::AssertionFailure() << "no line end at " << end.lineNumber;
      return ::testing::AssertionSuccess();
    case ScanStop::kCtrlZInside:
      if (!Has(lint, end.lineNumber, "a Ctrl-Z"))
        return ::testing::AssertionFailure() << "Ctrl-Z at " << end.lineNumber << " not told";
      return ::testing::AssertionSuccess();
    case ScanStop::kNaturalEnd: break;
    default: return ::testing::AssertionFailure() << "unexpected stop";
  }
  // A whole check: the lint has found exactly the lines it lost.
  int64_t lost = 0, first = 0;
  for (const LintFinding& f : lint) {
    if (!IsLost(f)) return ::testing::AssertionFailure() << "told but not met: " << f.reason;
    lost += std::stoll(f.reason);
    if (first == 0) first = f.line;
  }
  if (lost != check.lost.count || first != check.lost.firstLine)
    return ::testing::AssertionFailure()
           << "lost " << check.lost.count << " from " << check.lost.firstLine << ", lint " << lost
           << " from " << first;
  return ::testing::AssertionSuccess();
}

// A listing of lines of every kind, with a fault now and then: short
// lines, runs of more than ten descriptions, top markers, a lone CR or LF,
// a Ctrl-Z, no end on the last line, no CR at all.
std::string Generated(std::mt19937& random) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> kinds = {Entry("UTIL.ZIP", "5"),
                                          Entry("GONE.ZIP", "9"),
                                          PrefixedEntry("UTIL.ZIP", "1"),
                                          "\\FMS CHAPTER: the utilities.......",
                                          "\\ FMS TOP: the newest follow here..",
                                          "* a pass line of the board........."};
  const bool noCr = pick(40) == 0;
  std::string bytes;
  const int lines = 1 + pick(60);
  for (int i = 0; i < lines; ++i) {
    const int roll = pick(100);
    if (roll < 40) {
      for (int d = pick(14); d >= 0; --d) bytes += " A description of the file.........\r\n";
      continue;
    }
    if (roll < 46) bytes += std::string(static_cast<size_t>(pick(32)), pick(2) ? ' ' : 'x');
    else if (roll < 47) bytes += "\x1a";
    else bytes += kinds[static_cast<size_t>(pick(static_cast<int>(kinds.size())))];
    bytes += pick(30) == 0 ? "\r" : pick(30) == 0 ? "\n" : "\r\n";
  }
  if (pick(8) == 0) bytes += Entry("UTIL.ZIP", "5");  // no line end
  if (pick(8) == 0) bytes += "\r\n\r\n  \r\n";
  if (noCr) std::replace(bytes.begin(), bytes.end(), '\r', '\n');
  return bytes;
}

TEST(LintAgreesWithTheCheck, OnGeneratedListings) {
  TempDir dir;
  WriteFile(dir.Path("dl/util.zip"), "12345");
  std::mt19937 random(29);
  for (int i = 0; i < 400; ++i) {
    const std::string bytes = Generated(random);
    ASSERT_TRUE(Agree(dir, bytes)) << "listing " << i << ":\n" << bytes;
  }
}

TEST(LintAgreesWithTheCheck, OnTheFuzzCorpus) {
  TempDir dir;
  WriteFile(dir.Path("dl/util.zip"), "12345");
  int seen = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(LSTCHK_SOURCE_DIR "/fuzz/corpus")) {
    if (!entry.is_regular_file()) continue;
    ++seen;
    EXPECT_TRUE(Agree(dir, ReadFile(entry.path().string()))) << entry.path();
  }
  EXPECT_GT(seen, 10);
}

}  // namespace
}  // namespace lstchk::testing
