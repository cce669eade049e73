// The built program on real pseudo-terminals as operators have them: fewer
// rows than the grid, the standard output through `tee`, a job stopped and
// resumed, the keys people press.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "run/e2e_posix_support.h"
#include "run/terminal_support.h"

namespace lstchk::testing {
namespace {

// The lines of a text of LF lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The terminal as the shell command left it, with the exit status.
VtScreen ShellScreen(PtyChild& child, int rows, int* status) {
  *status = FinishChild(child);
  VtScreen vt(rows, 80);
  Feed(vt, child.screen);
  return vt;
}

constexpr char kEscHint[] = "Press [Esc] to abort...";
constexpr int kScanPairs = 50000;  // a scan that lasts well beyond a few frames

// The terminal row that shows a row of the 25-row grid.
int ShownRow(int gridRow, int rows) { return gridRow - std::max(0, 25 - rows); }

// Starts the program on a terminal of the given rows with the long
// listing, and waits until the progress screen has reached the terminal.
PtyChild StartScan(const Board& board, int rows) {
  WriteLongListing(board, kScanPairs);
  PtyOptions options;
  options.rows = rows;
  PtyChild child = StartShellInPty(board.Path(), "exec \"$LSTCHK\"", options);
  EXPECT_TRUE(CollectUntilHolds(child, kEscHint));
  return child;
}

// Whether the terminal's modes are the ones it had before the program.
::testing::AssertionResult ModesRestored(const PtyChild& child) {
  const termios now = TerminalModes(child);
  const termios& before = child.modesAtStart;
  if (now.c_lflag == before.c_lflag && now.c_iflag == before.c_iflag &&
      now.c_oflag == before.c_oflag && now.c_cc[VMIN] == before.c_cc[VMIN] &&
      now.c_cc[VTIME] == before.c_cc[VTIME])
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the terminal was left in other modes";
}

// A board whose listing has one entry found and one not.
void WriteSmallListing(const Board& board) {
  board.AddFile("dl1/util.zip", 5);
  board.WriteListing(CrLf({Entry("UTIL.ZIP", "1"), Entry("GONE.ZIP", "1")}));
}

struct TeeCase {
  const char* what;
  std::string arguments;
  int firstRow;  // of the grid, where the text starts
  std::string text;
  std::string err;  // the standard error, here a file
};
void PrintTo(const TeeCase& c, std::ostream* os) { *os << c.what; }

class TeeOnTerminalTest : public ::testing::TestWithParam<TeeCase> {};

// `tee` shows the standard output on the same terminal: its text comes
// after the screen's changes, so no clear or redraw wipes it. The standard
// error, a file of its own, gets the reason of a refusal.
TEST_P(TeeOnTerminalTest, ShowsTheTextThatTeePrintsAfterTheScreensChanges) {
  const TeeCase& c = GetParam();
  for (int rows : {25, 24}) {
    SCOPED_TRACE(rows);
    Board board;
    WriteSmallListing(board);
    PtyOptions options;
    options.rows = rows;
    PtyChild child = StartShellInPty(board.Path(),
                                     "\"$LSTCHK\" " + c.arguments + " 2>err.log | tee run.log",
                                     options);
    int status = 0;
    const VtScreen vt = ShellScreen(child, rows, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(board.Read("run.log"), c.text);
    EXPECT_EQ(board.Read("err.log"), c.err);
    const std::vector<std::string> lines = Lines(c.text);
    const int first = std::max(1, c.firstRow - (25 - rows));  // the terminal's row
    for (int row = 1; row <= rows; ++row) {
      const int line = row - first;
      const std::string expected = line >= 0 && line < static_cast<int>(lines.size()) ? lines[line]
                                                                                      : "";
      EXPECT_EQ(RowText(vt, row), expected) << "row " << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TeeOnTerminalTest,
    ::testing::Values(TeeCase{"Summary", "", 3,
                              SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {2, 1, 1}), ""},
                      TeeCase{"Refusal", "nope.fms", 1, "FMS directory <nope.fms> not found.\n",
                              "lstchk: nope.fms: listing not found\n"},
                      TeeCase{"OutputRefusedOverTheProgressScreen", "master.fms nodir/new.fms", 1,
                              "Unable to open output file nodir/new.fms\n",
                              "lstchk: nodir/new.fms: cannot create: No such file or directory\n"}),
    [](const ::testing::TestParamInfo<TeeCase>& info) { return info.param.what; });

class ScanOnTerminalTest : public ::testing::TestWithParam<int> {};

// On fewer rows the terminal shows the grid's last rows, the status bar
// among them. A SIGSTOP from another process, the shell's line mode while
// stopped, then SIGCONT: the program takes its modes again and the scan
// goes on without Enter; Alt+X is no Esc and does not stop it. The last
// line of the summary stays above the cursor, where the shell goes on.
TEST_P(ScanOnTerminalTest, GoesOnAfterAStopAndShowsTheStatusBar) {
  const int rows = GetParam();
  Board board;
  PtyChild child = StartScan(board, rows);
  kill(child.pid, SIGSTOP);
  int status = 0;
  ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  CollectWaiting(child);
  VtScreen drawn(rows, 80);
  Feed(drawn, child.screen);
  EXPECT_EQ(RowText(drawn, rows, 29, 51), kEscHint);
  EXPECT_EQ(CgaAttribute(drawn.At(rows, 29)), 31);
  if (rows >= 24) {
    EXPECT_EQ(RowText(drawn, ShownRow(2, rows), 3, 25), kTitleText);
  }

  tcsetattr(child.slave, TCSANOW, &child.modesAtStart);  // as the shell does
  kill(child.pid, SIGCONT);
  ASSERT_TRUE(CollectUntilNonCanonical(child)) << "the program's modes are back";
  TypeKeys(child, "\x1bx");  // Alt+X
  const VtScreen vt = ShellScreen(child, rows, &status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(ModesRestored(child));
  EXPECT_EQ(board.Read("NEW.FMS").size(), kScanPairs * (Entry("UTIL.ZIP", "5").size() + 2))
      << "the scan went on to the end";
  const int last = ShownRow(17, rows);  // the counts line, below "Done!" on row 3
  EXPECT_EQ(RowText(vt, last), CountsText({2 * kScanPairs, kScanPairs, kScanPairs}));
  EXPECT_EQ(vt.row, last + 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScanOnTerminalTest, ::testing::Values(25, 24, 20),
                         [](const auto& info) { return std::to_string(info.param) + "Rows"; });

// The warning after the summary and its counts on the screen: the two rows
// from the grid's row 18 on, where it wraps.
std::string ShownWarning(const VtScreen& vt, int rows) {
  return RowText(vt, ShownRow(18, rows), 1, 80) + RowText(vt, ShownRow(19, rows));
}

// Whether the outputs hold whole lines, every line before the one named by
// the warning and none after it.
::testing::AssertionResult LinesBeforeTheStop(const Board& board, const std::string& newListing,
                                              const std::string& warning) {
  std::smatch match;
  if (!std::regex_search(warning, match, std::regex("at line ([0-9]+) of master\\.fms;")))
    return ::testing::AssertionFailure() << "no line in " << warning;
  const size_t line = Entry("UTIL.ZIP", "5").size() + 2;
  const size_t trash = board.Read("NOTFOUND.TXT").size();
  if (newListing.size() % line != 0 || trash % line != 0)
    return ::testing::AssertionFailure() << "a line was cut";
  if ((newListing.size() + trash) / line != std::stoul(match[1]) - 1)
    return ::testing::AssertionFailure() << "not the lines before line " << match[1];
  return ::testing::AssertionSuccess();
}

class CtrlCDuringTheScanTest : public ::testing::TestWithParam<const char*> {};

// Ctrl-C during the scan stops it after its line as Esc does: the summary
// and the warning on the screen (and no copy: the standard error is the
// same terminal), whole lines in the outputs, then the end by SIGINT with
// the terminal restored. So it does too as a plain key, when no key of the
// terminal makes SIGINT.
TEST_P(CtrlCDuringTheScanTest, StopsTheScanWithTheSummaryThenEndsBySigint) {
  Board board;
  WriteLongListing(board, kScanPairs);
  HeldNewListing held(board);
  PtyOptions options;
  options.rows = 24;
  PtyChild child = StartShellInPty(board.Path(), GetParam(), options);
  ASSERT_TRUE(held.AwaitScan([&child] { CollectWaiting(child); }));
  TypeKeys(child, "\x03");
  held.Drain([&child] { CollectWaiting(child); });
  int status = 0;
  const VtScreen vt = ShellScreen(child, 24, &status);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_TRUE(ModesRestored(child));
  EXPECT_EQ(RowText(vt, ShownRow(3, 24)), "Done!");
  EXPECT_EQ(RowText(vt, ShownRow(16, 24)), kSignOffLines.back());
  const std::string warning = ShownWarning(vt, 24);
  EXPECT_TRUE(std::regex_match(warning, std::regex("WARNING: the check was stopped by a break at "
                                                   "line [0-9]+ of master\\.fms; the lines from "
                                                   "it on are in neither output\\.")))
      << warning;
  EXPECT_TRUE(LinesBeforeTheStop(board, held.bytes, warning));
  EXPECT_EQ(RowText(vt, ShownRow(20, 24)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CtrlCDuringTheScanTest,
    ::testing::Values("exec \"$LSTCHK\"", "stty intr undef && exec \"$LSTCHK\""),
    [](const auto& info) { return std::string(info.index == 0 ? "SignalKey" : "PlainKey"); });

struct StoppedOutputCase {
  const char* what;
  int signal;
  std::string name;  // as the warning names it
};
void PrintTo(const StoppedOutputCase& c, std::ostream* os) { *os << c.what; }

class StoppedOutputTest : public ::testing::TestWithParam<StoppedOutputCase> {};

// The terminal's output stopped (Ctrl-S, or tcflow as here) before the
// program drew anything: the scan waits in its first frame. The break,
// SIGTERM or SIGHUP ends that wait at once; the screen's bytes are
// dropped, the summary and the warning reach the redirected standard
// output, and the program ends by the signal with the terminal's modes
// back, its output still stopped.
TEST_P(StoppedOutputTest, ABreakEndsTheWaitForTheTerminal) {
  const StoppedOutputCase& c = GetParam();
  Board board;
  WriteSmallListing(board);
  PtyOptions options;
  options.outputIsTerminal = false;
  PtyChild child = StartInPty(
      [directory = board.Path()](int, int) {
        if (chdir(directory.c_str()) != 0) return;
        tcflow(STDIN_FILENO, TCOOFF);
        execl(LSTCHK_BINARY, LSTCHK_BINARY, static_cast<char*>(nullptr));
      },
      options);
  bool waiting = false;
  for (int tries = 0; tries < 20000 && !waiting; ++tries) {
    waiting = WaitsInPoll(child.pid);
    if (!waiting) usleep(1000);
  }
  ASSERT_TRUE(waiting);
  if (c.signal == SIGINT) {
    TypeKeys(child, "\x03");
  } else {
    kill(child.pid, c.signal);
  }
  const int status = FinishChild(child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), c.signal);
  EXPECT_EQ(child.stdoutBytes, SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {}) +
                                   "WARNING: the check was stopped by " + c.name +
                                   " at line 1 of master.fms; the lines from it on are in "
                                   "neither output.\n");
  EXPECT_EQ(board.Read("NEW.FMS"), "");
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), "");
  EXPECT_TRUE(ModesRestored(child));
  EXPECT_EQ(child.screen, "");
  tcflow(child.slave, TCOON);
}

INSTANTIATE_TEST_SUITE_P(Breaks, StoppedOutputTest,
                         ::testing::Values(StoppedOutputCase{"CtrlC", SIGINT, "a break"},
                                           StoppedOutputCase{"Sigterm", SIGTERM, "SIGTERM"},
                                           StoppedOutputCase{"Sighup", SIGHUP, "SIGHUP"}),
                         [](const auto& info) { return std::string(info.param.what); });

// Without job control (the program leads a session of its own, as under
// tmux or ssh -t) the system drops the stop: the program leaves the cursor
// below the screen, takes its modes again at once and redraws, and Esc
// still reaches it without Enter.
TEST(ScanOnTerminal, CtrlZWithoutJobControlGoesOnInTheProgramsModes) {
  Board board;
  WriteLongListing(board, kScanPairs);
  HeldNewListing held(board);
  PtyChild child = StartShellInPty(board.Path(), "exec \"$LSTCHK\"");
  ASSERT_TRUE(held.AwaitScan([&child] { CollectWaiting(child); }));
  const size_t before = child.screen.size();
  TypeKeys(child, "\x1a");
  const std::string handOver = "\x1b[25;1H\x1b[0m\x1b[?7h\x1b[?25h";
  ASSERT_TRUE(CollectUntilHolds(child, handOver, before));
  const size_t stoppedAt = child.screen.find(handOver, before);
  ASSERT_TRUE(CollectUntilNonCanonical(child)) << "the program's modes are back";
  TypeKeys(child, "\x1b");
  held.Drain([&child] { CollectWaiting(child); });
  int status = 0;
  const VtScreen vt = ShellScreen(child, 25, &status);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(ModesRestored(child));
  EXPECT_NE(child.screen.find("\x1b[2J", stoppedAt), std::string::npos) << "a full redraw";
  const std::string warning = ShownWarning(vt, 25);
  EXPECT_EQ(warning.rfind("WARNING: the check was stopped with Esc at line ", 0), 0u) << warning;
  EXPECT_TRUE(LinesBeforeTheStop(board, held.bytes, warning));
}

// The setup dialog's answers for three directories, typed ahead: its last
// lines then fall on the grid's rows 23 to 25, and the final line end
// scrolls the grid by one.
constexpr char kDialogAnswers[] = "3\rFILES\\A\rFILES\\B\rFILES\\C\rMASTER.FMS\rNEW.FMS\ry\r";
constexpr char kConfirmation[] = "Is the above correct? y";
constexpr char kSaved[] = "Configuration file LSTCHK.CNF saved on default drive.";

class SetupDialogOnTerminalTest : public ::testing::TestWithParam<int> {};

// On fewer rows than the grid the last prompt and the closing line stay in
// view, and what the shell prints after the program comes below them.
TEST_P(SetupDialogOnTerminalTest, LeavesItsLastLinesAboveTheShellsNextLine) {
  const int rows = GetParam();
  Board board(false);
  PtyOptions options;
  options.rows = rows;
  PtyChild child = StartShellInPty(board.Path(), "\"$LSTCHK\"; printf 'PROMPT>'", options);
  ASSERT_TRUE(CollectUntilHolds(child, "Enter number of download directories"));
  TypeKeys(child, kDialogAnswers);
  int status = 0;
  const VtScreen vt = ShellScreen(child, rows, &status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(RowText(vt, rows - 2), kConfirmation);
  EXPECT_EQ(RowText(vt, rows - 1), kSaved);
  EXPECT_EQ(RowText(vt, rows), "PROMPT>");
  EXPECT_EQ(RowText(vt, rows - 3), "");
  EXPECT_EQ(RowText(vt, rows - 4), "New filename to be created by this program is NEW.FMS");
  EXPECT_TRUE(board.Exists("LSTCHK.CNF"));
}

INSTANTIATE_TEST_SUITE_P(Rows, SetupDialogOnTerminalTest, ::testing::Values(25, 24, 20),
                         [](const auto& info) { return std::to_string(info.param) + "Rows"; });

// A terminal that cannot place a cursor (TERM unset, empty or dumb) gets
// no screen: the run is the headless one, its text as it is.
TEST(ProgramOnADumbTerminal, RunsHeadlessWithNoControlSequences) {
  for (const char* term : {"TERM", "TERM=", "TERM=dumb"}) {
    SCOPED_TRACE(term);
    Board board;
    WriteSmallListing(board);
    PtyOptions options;
    options.environment.push_back(term);
    PtyChild child = StartShellInPty(board.Path(), "exec \"$LSTCHK\"", options);
    int status = 0;
    ShellScreen(child, 25, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(child.screen.find('\x1b'), std::string::npos);
    const std::string text = SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {2, 1, 1});
    std::string shown;  // the terminal's own line discipline turns LF into CR LF
    for (char c : text) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(child.screen, shown);
    EXPECT_EQ(board.Read("NEW.FMS"), CrLf({Entry("UTIL.ZIP", "5")}));
  }
}

}  // namespace
}  // namespace lstchk::testing
