// Runs on a real terminal: the summary and the messages stand at their rows
// of a cleared screen, whatever was drawn before them.
#include <sys/wait.h>

#include "run/e2e_support.h"
#include "run/terminal_support.h"

namespace lstchk::testing {
namespace {

// One run on the fixture board and what it must leave: the words given, the screen row by row, and
// the exit status, which a case names only when it is not 0.
struct ScreenCase {
  const char* what;
  std::vector<std::string> arguments;
  std::vector<std::string> rows;  // from row 1; every later row is blank
  int status = 0;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.what; }

class ProgramOnTerminalTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ProgramOnTerminalTest, LeavesTheScreenAsDrawnAtTheEnd) {
  const ScreenCase& c = GetParam();
  Board board;
  board.AddFile("dl1/util.zip", 5);
  // The listing gives UTIL.ZIP size 1 while the disk holds 5 bytes, and GONE.ZIP is nowhere, so
  // one run meets both a found and a missing entry.
  board.WriteListing(CrLf({Entry("UTIL.ZIP", "1"), Entry("GONE.ZIP", "1")}));
  PtyChild child = StartProgramInPty(board.Path(), c.arguments);
  int status = 0;
  const VtScreen vt = FinishedScreen(child, &status);
  // WEXITSTATUS means something only after a normal exit, so a run ended by a signal stops the
  // test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), c.status);
  // Rows past the expected ones are compared with "", so leftovers of an earlier screen fail: with
  // one expected row, rows 2 to 25 must be blank.
  for (int row = 1; row <= 25; ++row) {
    const size_t i = static_cast<size_t>(row - 1);
    EXPECT_EQ(RowText(vt, row), i < c.rows.size() ? c.rows[i] : "") << "row " << row;
  }
}

std::vector<std::string> SummaryRows() {
  std::vector<std::string> rows{"",
                                "",
                                "Done!",
                                "",
                                "NOTFOUND.TXT contains a list of files not found.",
                                "master.fms was not modified.",
                                "",
                                "NEW.FMS is your new FMS directory. Files not found were not",
                                "added to this list.",
                                "",
                                "Thanks for using LSTCHK.",
                                ""};
  // The literals fill rows 1 to 12, so the sign-off starts on row 13 and the counts follow its
  // last line.
  rows.insert(rows.end(), kSignOffLines.begin(), kSignOffLines.end());
  // Two entries were read; both ones come from UTIL.ZIP, as a missing entry raises only the first
  // number.
  rows.push_back(CountsText({2, 1, 1}));
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ProgramOnTerminalTest,
    ::testing::Values(
        ScreenCase{"Summary", {}, SummaryRows()},
        ScreenCase{"RefusalAtTheTop", {"nope.fms"}, {"FMS directory <nope.fms> not found."}, 2},
        ScreenCase{"OutputRefusedOverTheProgressScreen",
                   {"master.fms", "nodir/new.fms"},
                   {"Unable to open output file nodir/new.fms"},
                   2}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.what; });

}  // namespace
}  // namespace lstchk::testing
