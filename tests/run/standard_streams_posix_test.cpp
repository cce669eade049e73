// The standard output and error as scripts, logs and terminals take them:
// LF line ends off the terminal, the standard error's copy of every
// refusal and warning where the standard output does not show it already,
// and an answer that could not be written.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "run/e2e_posix_support.h"
#include "run/terminal_support.h"

namespace lstchk::testing {
namespace {

// An option's text, or the summary of a whole run, that meets a full disk
// is no answer: status 1 and the reason, where a refusal keeps its own.
TEST(StandardOutput, ATextThatCannotBeWrittenFailsWithAReason) {
  const std::string unwritten = "lstchk: standard output: cannot write: No space left on device\n";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  for (const Case& c :
       {Case{{"--help"}, 1, unwritten}, Case{{"--version"}, 1, unwritten}, Case{{}, 1, unwritten},
        Case{{"nosuch.fms"}, 2, "lstchk: nosuch.fms: listing not found\n" + unwritten}}) {
    SCOPED_TRACE(c.arguments.empty() ? "a whole run" : c.arguments[0]);
    Board board;
    board.WriteListing(CrLf({Entry("GONE.ZIP", "1")}));
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    RunOptions options;
    options.directory = board.Path();
    options.arguments = c.arguments;
    options.stdoutFd = full;
    const ProcessResult result = RunLstchk(options);
    close(full);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.err, c.err);
  }
}

// `lstchk >run.log 2>&1`: the file has each warning once.
TEST(StandardError, TheStandardOutputsOwnFileGetsNoCopy) {
  Board board;
  board.WriteListing(CrLf({Entry("GONE.ZIP", "1"), "short", Entry("GONE.ZIP", "1")}));
  const std::string log = board.Path("run.log");
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  RunOptions options;
  options.directory = board.Path();
  options.stdoutFd = fd;
  options.stderrFd = fd;
  const ProcessResult result = RunLstchk(options);
  close(fd);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(board.Read("run.log"),
            SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {1, 0, 0}) +
                "WARNING: the check stopped at line 2 of master.fms, a line shorter than 32 "
                "characters; the lines after it are in neither output.\n");
}

// A non-blocking pipe that is full when the program starts: the test
// drains it only once the program waits for room (or has ended without).
struct FullPipe {
  int read = -1;
  int write = -1;
  size_t filler = 0;  // the bytes put in before the program started
  std::string bytes;  // what was drained, filler and all

  FullPipe() {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    read = fds[0];
    write = fds[1];
    const std::string block(4096, 'x');
    for (ssize_t n; (n = ::write(write, block.data(), block.size())) > 0;)
      filler += static_cast<size_t>(n);
    EXPECT_EQ(errno, EAGAIN);
  }
  FullPipe(const FullPipe&) = delete;
  FullPipe& operator=(const FullPipe&) = delete;
  ~FullPipe() {
    close(read);
    if (write >= 0) close(write);
  }
  void Drain() {
    char buffer[65536];
    for (ssize_t n; (n = ::read(read, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<size_t>(n));
  }
  // What the program wrote, once it has ended.
  std::string Written() {
    close(write);
    write = -1;
    Drain();
    return bytes.size() < filler ? std::string() : bytes.substr(filler);
  }
};

// A standard stream shared with a program that made it non-blocking, and
// full for the moment: the program waits for room rather than dropping
// the lines.
TEST(StandardStreams, AFullNonBlockingStreamIsWaitedFor) {
  const std::string warning =
      "WARNING: the check stopped at line 2 of master.fms, a line shorter than 32 characters; "
      "the lines after it are in neither output.\n";
  for (const bool toError : {true, false}) {
    SCOPED_TRACE(toError ? "standard error" : "standard output");
    Board board;
    board.WriteListing(CrLf({Entry("GONE.ZIP", "1"), "short", Entry("GONE.ZIP", "1")}));
    FullPipe full;
    RunOptions options;
    options.directory = board.Path();
    (toError ? options.stderrFd : options.stdoutFd) = full.write;
    bool waited = false;
    options.whileRunning = [&](pid_t pid) {
      if (!waited) waited = WaitsInPoll(pid);
      if (waited) full.Drain();
    };
    options.hangGuard = std::chrono::minutes(2);
    const ProcessResult result = RunLstchk(options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(waited);
    if (toError) {
      EXPECT_EQ(full.Written(), "lstchk: " + warning);
    } else {
      EXPECT_EQ(full.Written(),
                SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {1, 0, 0}) + warning);
    }
  }
}

// A listing name with a window-title sequence and a byte that is a control
// to terminals of other character sets (CSI), as the terminal shows it.
constexpr char kShownName[] = "lstchk: a^[]0;T^G\\x9B.fms: listing not found";

// The same line in a file keeps every byte.
TEST(StandardError, TheCopyInAFileKeepsTheBytes) {
  Board board;
  const ProcessResult result = board.RunEnding(2, {"a\x1b]0;T\a\x9b.fms"});
  EXPECT_EQ(result.err, "lstchk: a\x1b]0;T\a\x9b.fms: listing not found\n");
}

struct TerminalCase {
  const char* what;
  std::string command;
  std::vector<std::string> rows;  // the terminal's first rows, the rest blank
};
void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.what; }

class StandardErrorOnTerminalTest : public ::testing::TestWithParam<TerminalCase> {};

// A standard error that is the terminal shows the reason when the standard
// output went elsewhere, and only then.
TEST_P(StandardErrorOnTerminalTest, ShowsTheReasonOnceWhereTheOperatorLooks) {
  const TerminalCase& c = GetParam();
  Board board;
  PtyChild child = StartShellInPty(board.Path(), c.command);
  int status = 0;
  const VtScreen vt = FinishedScreen(child, &status);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 2);
  for (int row = 1; row <= 25; ++row) {
    const size_t line = static_cast<size_t>(row - 1);
    EXPECT_EQ(RowText(vt, row), line < c.rows.size() ? c.rows[line] : "") << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, StandardErrorOnTerminalTest,
                         ::testing::Values(TerminalCase{"OutputRedirected",
                                                        "\"$LSTCHK\" nosuch.fms >/dev/null",
                                                        {"lstchk: nosuch.fms: listing not found"}},
                                           TerminalCase{"BothOnTheTerminal",
                                                        "\"$LSTCHK\" nosuch.fms",
                                                        {"FMS directory <nosuch.fms> not found."}},
                                           // A name that would retitle the window is shown.
                                           TerminalCase{"ControlBytesShown",
                                                        "\"$LSTCHK\" \"$(printf "
                                                        "'a\\033]0;T\\007\\233.fms')\" >/dev/null",
                                                        {kShownName}},
                                           TerminalCase{"ControlBytesShownWithoutScreen",
                                                        "TERM=dumb \"$LSTCHK\" \"$(printf "
                                                        "'a\\033]0;T\\007\\233.fms')\" >/dev/null",
                                                        {kShownName}}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace lstchk::testing
