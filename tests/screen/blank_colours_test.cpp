// Blank cells as a real terminal emulator shows them: an emulator keeps
// only the background of a cell it erases, so the blanks of a cleared or
// scrolled screen must reach it as written cells to show in attribute 7.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/cp437.h"
#include "screen/screen.h"
#include "support/temp_dir.h"
#include "support/vt.h"

namespace lstchk {
namespace {

constexpr char kChildVariable[] = "LSTCHK_SCREEN_BLANKS_CHILD";

// "clear": the first frame after the terminal is taken, mostly blanks.
// "scroll": printed lines that scroll the screen up, blank rows coming in.
void Draw(Screen& screen, const std::string& how) {
  ClearScreen(screen);
  if (how == "clear") {
    WriteAt(screen, "ab", 3, 79, 0x1E);
    PrintText(screen, "x\r\n");
    return;
  }
  for (int i = 1; i <= 30; ++i) {
    PrintText(screen, "line " + std::to_string(i) + "\r\n");
    if (i % 7 == 0) FlushScreen(screen);  // scrolls sent in several frames
  }
  PrintText(screen, "end");
}

[[maybe_unused]] const bool kRanAsChild = [] {
  const char* how = std::getenv(kChildVariable);
  if (how == nullptr) return false;
  Screen screen;
  OpenScreen(screen);
  Draw(screen, how);
  FlushScreen(screen);
  while (PollKey(screen).empty()) usleep(10000);
  CloseScreen(screen);
  _exit(0);
}();

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

class BlankColoursTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BlankColoursTest, EveryCellShowsInItsOwnColours) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  const std::string how = GetParam();
  testing::TempDir dir;
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string tmux = "tmux -f /dev/null -S '" + dir.Path("socket") + "' ";
  const std::string marker = how == "clear" ? "ab" : "end";
  ASSERT_EQ(system((tmux + "new-session -d -x 80 -y 25 \"env LC_ALL=C.UTF-8 " + kChildVariable +
                    "=" + how + " '" + self + "'\"")
                       .c_str()),
            0);
  std::string plain;
  for (int i = 0; i < 500 && plain.find(marker) == std::string::npos; ++i) {
    usleep(20000);
    plain = Shell(tmux + "capture-pane -p 2>/dev/null");
  }
  usleep(100000);
  const std::string pane = Shell(tmux + "capture-pane -e -p -N 2>/dev/null");
  system((tmux + "send-keys x >/dev/null 2>&1; sleep 0.2; " + tmux +
          "kill-server >/dev/null 2>&1").c_str());
  ASSERT_NE(plain.find(marker), std::string::npos) << plain;

  testing::VtScreen vt(25, 80);
  size_t start = 0;
  for (int row = 1; row <= 25 && start < pane.size(); ++row) {
    size_t end = pane.find('\n', start);
    if (end == std::string::npos) end = pane.size();
    vt.row = row;
    vt.column = 1;
    vt.wrapPending = false;
    testing::Feed(vt, pane.substr(start, end - start));
    start = end + 1;
  }
  Screen expected;
  expected.outputIsTerminal = true;  // printed text goes into its grid
  Draw(expected, how);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const Cell& cell = expected.cells[(r - 1) * 80 + (c - 1)];
      const testing::VtCell& shown = vt.At(r, c);
      ASSERT_EQ(shown.glyph, Cp437CodePoint(cell.character)) << "row " << r << ", column " << c;
      ASSERT_EQ(testing::CgaAttribute(shown), cell.attribute) << "row " << r << ", column " << c;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, BlankColoursTest, ::testing::Values("clear", "scroll"));

}  // namespace
}  // namespace lstchk
