// The scan and its summary in the program itself, with one host call made
// to fail mid-run: a read that fails stops the scan at its line with every
// line before it written, and a write that fails leaves its output told as
// incomplete. (The end-to-end tests show the same with real devices.)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/error_numbers.h"
#include "run/e2e_support.h"
#include "support/os_faults.h"
#include "textio/byte_source.h"

namespace lstchk::testing {
namespace {

const std::string kRest = "  07-04-94  A file of the board";
const std::string kFound = Entry("UTIL.ZIP", "100", kRest);
const std::string kFoundRewritten = Entry("UTIL.ZIP", "5", kRest);

// A run over the standard board, its screen in memory, its standard output
// a file of the board and its input at its end.
struct InProcessRun {
  TestCalls calls;  // outlives the run's files, which call through it
  Board board;
  lstchk::Run run;

  InProcessRun() {
    board.AddFile("dl1/util.zip", 5);
    run.settings.directoryCount = 2;
    run.settings.downloadDirs[1] = board.Path("dl1") + "/";
    run.settings.downloadDirs[2] = board.Path("dl2") + "/";
    run.listingPath = board.Path("master.fms");
    run.newListingPath = board.Path("NEW.FMS");
    run.trashPath = board.Path("NOTFOUND.TXT");
    run.screen.inFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    run.screen.outFd =
        open(board.Path("screen.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  ~InProcessRun() {
    CloseAllFiles(run.files);
    close(run.screen.inFd);
    close(run.screen.outFd);
  }
};

TEST(ScanFaults, AReadThatFailsMidListingStopsTheScanAtItsLine) {
  InProcessRun r;
  const size_t lines = 2 * kReadBlockBytes / (kFound.size() + 2);
  std::string listing;
  for (size_t i = 0; i < lines; ++i) listing += kFound + "\r\n";
  r.board.WriteListing(listing);
  ASSERT_TRUE(OpenScanFiles(r.run));
  const OsError io{ErrorNumberOf(EIO), EIO};
  ArmFault(r.run.files.fs, r.calls, {OsCall::kReadAt, 2, io});

  const ScanEnd end = ScanListing(r.run);
  const int64_t whole = static_cast<int64_t>(kReadBlockBytes / (kFound.size() + 2));
  EXPECT_EQ(end.stop, ScanStop::kReadFailure);
  EXPECT_EQ(end.error, io.number);
  EXPECT_EQ(end.lineNumber, whole + 1);
  PrintSummary(r.run, end);
  EXPECT_EQ(r.run.exitStatus, kExitIncomplete);
  CloseAllFiles(r.run.files);
  std::string expected;
  for (int64_t i = 0; i < whole; ++i) expected += kFoundRewritten + "\r\n";
  EXPECT_EQ(r.board.Read("NEW.FMS"), expected);
}

TEST(ScanFaults, AWriteThatFailsLeavesItsOutputToldAsIncomplete) {
  InProcessRun r;
  r.board.WriteListing(CrLf({kFound, Entry("GONE.ZIP", "1", kRest)}));
  ArmFault(r.run.files.fs, r.calls, {OsCall::kWrite, 1, {kDiskFull, ENOSPC}});
  ASSERT_TRUE(OpenScanFiles(r.run));

  const ScanEnd end = ScanListing(r.run);
  EXPECT_EQ(end.stop, ScanStop::kNaturalEnd);
  PrintSummary(r.run, end);
  EXPECT_EQ(r.run.exitStatus, kExitIncomplete);
  const std::string shown = r.board.Read("screen.txt");
  EXPECT_NE(shown.find("WARNING: writing " + r.run.newListingPath +
                       " failed; the file is incomplete."),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("WARNING: writing " + r.run.trashPath), std::string::npos) << shown;
  CloseAllFiles(r.run.files);
  EXPECT_EQ(r.board.Read("NOTFOUND.TXT"), CrLf({Entry("GONE.ZIP", "1", kRest)}));
}

}  // namespace
}  // namespace lstchk::testing
