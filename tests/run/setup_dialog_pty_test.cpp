// The setup dialog on a real terminal: the coloured prompts at their rows
// and the count echoed from column 57.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "run/e2e_support.h"
#include "support/pty.h"
#include "support/vt.h"

namespace lstchk::testing {
namespace {

std::string RowText(const VtScreen& vt, int row, int first, int last) {
  std::string text;
  for (int c = first; c <= last; ++c) text += static_cast<char>(vt.At(row, c).glyph);
  return text;
}

// Keys typed before the program has its terminal modes would be echoed by
// the terminal itself; wait for the modes, collecting what is drawn.
void WaitForRawModes(PtyChild& child) {
  while (TerminalModes(child).c_lflag & ICANON) {
    pollfd p{child.master, POLLIN, 0};
    poll(&p, 1, 10);
    char buffer[4096];
    ssize_t n = read(child.master, buffer, sizeof buffer);
    if (n > 0) child.screen.append(buffer, static_cast<size_t>(n));
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != 0)
      return;  // it ended early; FinishChild reaps it
  }
}

TEST(SetupDialogOnTerminal, DrawsTheColouredPromptsAndEchoesFromColumn57) {
  Board board(false);
  const std::string directory = board.Path();
  PtyChild child = StartInPty([&directory](int, int) {
    if (chdir(directory.c_str()) != 0) return;
    const char* argv[] = {LSTCHK_BINARY, nullptr};
    execv(argv[0], const_cast<char* const*>(argv));
  });
  WaitForRawModes(child);
  TypeKeys(child, "12\r\r");  // the count, then an empty directory: abort
  const int status = FinishChild(child);
  std::string shown;
  for (char c : child.screen) shown += (c == 27 ? std::string("<ESC>") : std::string(1, c));
  SCOPED_TRACE(shown);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  VtScreen vt(25, 80);
  Feed(vt, child.screen);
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
  EXPECT_TRUE(vt.unknown.empty()) << vt.unknown.front();
  EXPECT_FALSE(board.Exists("LSTCHK.CNF")) << "the abort deletes the partial file";
}

}  // namespace
}  // namespace lstchk::testing
