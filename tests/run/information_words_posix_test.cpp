// An unknown option on a real terminal: the refusal is the one line the
// terminal gets.
#include <sys/wait.h>

#include "run/e2e_support.h"
#include "run/terminal_support.h"

namespace lstchk::testing {
namespace {

const std::string kBogus =
    "lstchk: unknown option --bogus; usage: lstchk [--unlisted FILE] [--] [LISTING [NEW-LISTING "
    "[TRASH-FILE]]] | --lint [LISTING] | "
    "--help | --version\n";

// On a terminal the refusal leaves the screen and its modes alone: the
// one line on the standard error is all the terminal gets.
TEST(Options, UnknownOptionLeavesTheTerminalAlone) {
  Board board;
  PtyChild child = StartProgramInPty(board.Path(), {"--bogus"});
  const termios before = child.modesAtStart;
  int status = 0;
  FinishedScreen(child, &status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::string shown = kBogus;
  shown.insert(shown.size() - 1, "\r");  // the terminal's own CR before LF
  EXPECT_EQ(child.screen, shown);
  const termios after = TerminalModes(child);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_FALSE(board.Exists("NEW.FMS"));
}

}  // namespace
}  // namespace lstchk::testing
