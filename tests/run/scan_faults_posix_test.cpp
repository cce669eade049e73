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

// --- A signal before the scan --------------------------------------------

// The host's calls, but SIGTERM is sent to the program right after the
// chosen call: after the new listing is emptied (the first truncation),
// or as the trash file is opened (the second output made ready).
enum class SignalAfter { kFirstTruncation, kTrashOpened };
SignalAfter signalAfter = SignalAfter::kFirstTruncation;
int truncations = 0;
int outputsReady = 0;

OsError TruncateThenSignal(void* /*state*/, OsHandle handle, int64_t length) {
  const OsError error = kHostCalls.truncate(handle, length);
  if (++truncations == 1 && signalAfter == SignalAfter::kFirstTruncation) raise(SIGTERM);
  return error;
}
OsOutput ReadyThenSignal(void* /*state*/, OsHandle handle) {
  const OsOutput output = kHostCalls.readyForWriting(handle);
  if (++outputsReady == 2 && signalAfter == SignalAfter::kTrashOpened) raise(SIGTERM);
  return output;
}
const OsCalls kSignallingCalls = [] {
  OsCalls calls = kHostCalls;
  calls.truncate = {TruncateThenSignal};
  calls.readyForWriting = {ReadyThenSignal};
  return calls;
}();

struct StartSignalCase {
  const char* what;
  SignalAfter after;
  bool emptied;  // both outputs empty, else both as the last run left them
  std::string notice;
};
void PrintTo(const StartSignalCase& c, std::ostream* os) { *os << c.what; }

class SignalBeforeTheScanTest : public ::testing::TestWithParam<StartSignalCase> {};

// The program in a child of its own, as main runs it (the exit handlers,
// the outputs' exit action), headless in the board, with the signal sent
// from inside the host call: the outputs never disagree, and the standard
// error says the check never began.
TEST_P(SignalBeforeTheScanTest, LeavesBothOutputsAlikeAndSaysSo) {
  const StartSignalCase& c = GetParam();
  Board board;
  board.WriteListing(CrLf({Entry("GONE.ZIP", "1")}));
  const std::string lastNew = CrLf({Entry("UTIL.ZIP", "5")});
  const std::string lastTrash = CrLf({Entry("GONE.ZIP", "1")});
  board.Write("NEW.FMS", lastNew);
  board.Write("NOTFOUND.TXT", lastTrash);
  const std::string errPath = board.Path("err.txt");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();  // no controlling terminal: the screen lives in memory
    const int out = open("/dev/null", O_WRONLY);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(board.Path().c_str()) != 0 || out < 0 || err < 0) _exit(99);
    dup2(out, 1);
    dup2(err, 2);
    InstallExitHandlers();
    SetExitAction(kExitOutputs, FlushLinesOnExit);
    signalAfter = c.after;
    lstchk::Run run;
    UseOsCalls(run.files.fs, &kSignallingCalls);
    RunProgram(run, ParseCommandLine(0, nullptr));
    _exit(EndProgram(run));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(board.Read("NEW.FMS"), c.emptied ? "" : lastNew);
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), c.emptied ? "" : lastTrash);
  EXPECT_EQ(board.Read("err.txt"),
            "lstchk: ended by signal 15 before the check began; " + c.notice + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalBeforeTheScanTest,
    ::testing::Values(StartSignalCase{"WhileTheOutputsAreEmptied", SignalAfter::kFirstTruncation,
                                      true, "both outputs are empty."},
                      StartSignalCase{"BeforeTheyAreEmptied", SignalAfter::kTrashOpened, false,
                                      "the outputs were not emptied."}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace lstchk::testing
