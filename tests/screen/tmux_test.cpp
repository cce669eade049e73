// The drawn screen as a real terminal emulator shows it: the test program
// runs itself inside a detached tmux session and reads the pane back.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen/cp437.h"
#include "screen/progress_screen.h"
#include "screen/screen.h"
#include "support/temp_dir.h"
#include "support/vt.h"

namespace lstchk {
namespace {

constexpr char kChildVariable[] = "LSTCHK_SCREEN_TMUX_CHILD";

void DrawInTmux(Screen& screen) {
  ProgressInputs in;
  in.titleText = "LSTCHK v1.20 - 07/04/94";
  in.longDate = "July 4, 1994";
  in.listingPath = "C:\\BBS\\FILES.FMS";
  in.newListingPath = "C:\\BBS\\NEW.FMS";
  in.trashPath = "NOTFOUND.TXT";
  DrawProgressScreen(screen, in);
  WriteAt(screen, Text("\x1b[2J\x1b]2;t\a\x0e\x1b(0q\x9b" "5m\x7f\xff", 17), 11, 26, 0x9E);
  WriteAt(screen, Text(90, '\xDB'), 18, 40, 0x4F);
  PlaceCursor(screen, 21, 34);
}

// Run before main in the copy of the program that tmux starts: draw, wait
// for a key, end.
[[maybe_unused]] const bool kRanAsChild = [] {
  if (std::getenv(kChildVariable) == nullptr) return false;
  Screen screen;
  OpenScreen(screen);
  DrawInTmux(screen);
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

TEST(TmuxTest, TheDrawnScreenShowsTheSameInARealTerminal) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  testing::TempDir dir;
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string tmux = "tmux -f /dev/null -S '" + dir.Path("socket") + "' ";
  ASSERT_EQ(system((tmux + "new-session -d -x 80 -y 25 \"env LC_ALL=C.UTF-8 " +
                    kChildVariable + "=1 '" + self + "'\"").c_str()),
            0);
  std::string plain;
  for (int i = 0; i < 500 && plain.find("Press [Esc]") == std::string::npos; ++i) {
    usleep(20000);
    plain = Shell(tmux + "capture-pane -p 2>/dev/null");
  }
  const std::string pane = Shell(tmux + "capture-pane -e -p -N 2>/dev/null");
  system((tmux + "send-keys x >/dev/null 2>&1; sleep 0.2; " + tmux +
          "kill-server >/dev/null 2>&1").c_str());
  ASSERT_NE(plain.find("Press [Esc]"), std::string::npos) << plain;

  // The pane, one row to a line; fed row by row so that the rows stay
  // apart whatever the lines hold.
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
  DrawInTmux(expected);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const Cell& cell = expected.cells[(r - 1) * 80 + (c - 1)];
      const char32_t glyph = Cp437CodePoint(cell.character);
      const testing::VtCell& shown = vt.At(r, c);
      // tmux gives a no-break blank back as a blank.
      if (glyph != U'\u00A0' || shown.glyph != U' ') {
        ASSERT_EQ(shown.glyph, glyph) << "row " << r << ", column " << c;
      }
      // tmux leaves out the colours of blanks in its default colours.
      const int attribute = CgaAttribute(shown);
      if (attribute >= 0) {
        ASSERT_EQ(attribute, cell.attribute) << "row " << r << ", column " << c;
      }
    }
  }
}

}  // namespace
}  // namespace lstchk
