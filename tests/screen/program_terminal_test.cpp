// The built program on real pseudo-terminals as operators have them: fewer
// rows than the grid, the standard output through `tee`, a job stopped and
// resumed, the keys people press.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/e2e_support.h"
#include "run/terminal_support.h"

namespace lstchk::testing {
namespace {

// The lines of a CR LF text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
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
};
void PrintTo(const TeeCase& c, std::ostream* os) { *os << c.what; }

class TeeOnTerminalTest : public ::testing::TestWithParam<TeeCase> {};

// `tee` shows the standard output on the same terminal: its text comes
// after the screen's changes, so no clear or redraw wipes it.
TEST_P(TeeOnTerminalTest, ShowsTheTextThatTeePrintsAfterTheScreensChanges) {
  const TeeCase& c = GetParam();
  for (int rows : {25, 24}) {
    SCOPED_TRACE(rows);
    Board board;
    WriteSmallListing(board);
    PtyOptions options;
    options.rows = rows;
    PtyChild child =
        StartShellInPty(board.Path(), "\"$LSTCHK\" " + c.arguments + " | tee run.log", options);
    int status = 0;
    const VtScreen vt = ShellScreen(child, rows, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(board.Read("run.log"), c.text);
    const std::vector<std::string> lines = Lines(c.text);
    const int first = std::max(1, c.firstRow - (25 - rows));  // the terminal's row
    for (int row = 1; row <= rows; ++row) {
      const int line = row - first;
      const std::string expected =
          line >= 0 && line < static_cast<int>(lines.size()) ? lines[line] : "";
      EXPECT_EQ(RowText(vt, row), expected) << "row " << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TeeOnTerminalTest,
    ::testing::Values(
        TeeCase{"Summary", "", 3, SummaryText("MASTER.FMS", "NEW.FMS", "NOTFOUND.TXT")},
        TeeCase{"Refusal", "nope.fms", 1, "FMS directory <nope.fms> not found.\r\n"},
        TeeCase{"OutputRefusedOverTheProgressScreen", "master.fms nodir/new.fms", 1,
                "Unable to open output file NODIR/NEW.FMS\r\n"}),
    [](const ::testing::TestParamInfo<TeeCase>& info) { return info.param.what; });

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
    const std::string text = SummaryText("MASTER.FMS", "NEW.FMS", "NOTFOUND.TXT");
    std::string shown;  // the terminal's own line discipline turns LF into CR LF
    for (char c : text) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(child.screen, shown);
    EXPECT_EQ(board.Read("NEW.FMS"), CrLf({Entry("UTIL.ZIP", "5")}));
  }
}

}  // namespace
}  // namespace lstchk::testing
