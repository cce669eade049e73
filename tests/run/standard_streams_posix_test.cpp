// The standard output and error as scripts, logs and terminals take them:
// LF line ends off the terminal, the standard error's copy of every
// refusal and warning where the standard output does not show it already,
// and an answer that could not be written.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "run/e2e_posix_support.h"
#include "run/terminal_support.h"

namespace lstchk::testing {
namespace {

// An option whose text meets a full disk is not answered.
TEST(StandardOutput, AnOptionsTextThatCannotBeWrittenFailsWithAReason) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    RunOptions options;
    options.directory = dir.root;
    options.arguments = {option};
    options.stdoutFd = full;
    const ProcessResult result = RunLstchk(options);
    close(full);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "lstchk: standard output: cannot write: No space left on device\n");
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
                                                        {"FMS directory <nosuch.fms> not found."}}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace lstchk::testing
