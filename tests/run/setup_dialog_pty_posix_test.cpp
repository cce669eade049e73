// The setup dialog on a real terminal: the coloured prompts at their rows
// and the count echoed from column 57.
#include <sys/wait.h>

#include "run/e2e_support.h"
#include "run/terminal_support.h"

namespace lstchk::testing {
namespace {

TEST(SetupDialogOnTerminal, DrawsTheColouredPromptsAndEchoesFromColumn57) {
  Board board(false);
  PtyChild child = StartProgramInPty(board.Path());
  WaitForRawModes(child);
  TypeKeys(child, "12\r\r");  // the count, then an empty directory: abort
  int status = 0;
  const VtScreen vt = FinishedScreen(child, &status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2) << "nothing was saved";

  const std::string notFound = "Configuration file LSTCHK.CNF not found.";
  const std::string press = "Press [ENTER] at any of the following prompts to abort.";
  const std::string count = "Enter number of download directories in your system: ";
  EXPECT_EQ(RowText(vt, 3, 1, static_cast<int>(notFound.size())), notFound);
  EXPECT_EQ(RowText(vt, 5, 1, static_cast<int>(press.size())), press);
  EXPECT_EQ(RowText(vt, 7, 1, 53), count);
  EXPECT_EQ(RowText(vt, 7, 54, 59), "   12 ");
  EXPECT_EQ(CgaAttribute(vt.At(3, 1)), 14);
  EXPECT_EQ(CgaAttribute(vt.At(3, 40)), 14);
  EXPECT_EQ(CgaAttribute(vt.At(5, 55)), 14);
  EXPECT_EQ(CgaAttribute(vt.At(7, 1)), 3);
  EXPECT_EQ(CgaAttribute(vt.At(7, 52)), 3);
  EXPECT_EQ(RowText(vt, 8, 1, 22), "Directory path #1 --> ");
  EXPECT_EQ(RowText(vt, 9), "setup ended; LSTCHK.CNF was not saved");
  EXPECT_TRUE(vt.unknown.empty()) << vt.unknown.front();
  EXPECT_FALSE(board.Exists("LSTCHK.CNF")) << "the abort deletes the partial file";
}

// Enter at the first prompt ends the dialog: the terminal tells it, once
// (the standard error is the same terminal and gets no copy).
TEST(SetupDialogOnTerminal, EnterAtTheFirstPromptTellsThatNoFileWasMade) {
  Board board(false);
  PtyChild child = StartProgramInPty(board.Path());
  WaitForRawModes(child);
  TypeKeys(child, "\r");
  int status = 0;
  const VtScreen vt = FinishedScreen(child, &status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(RowText(vt, 8), "setup ended; LSTCHK.CNF was not made");
  EXPECT_EQ(RowText(vt, 9), "");
  EXPECT_FALSE(board.Exists("LSTCHK.CNF"));
}

}  // namespace
}  // namespace lstchk::testing
