// The drawn screen as a real terminal emulator shows it: the test program
// runs itself inside a detached tmux session and reads the pane back.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "screen/cp437.h"
#include "screen/progress_screen.h"
#include "screen/screen.h"
#include "screen/tmux_support.h"
#include "version.h"

namespace lstchk {
namespace {

constexpr char kChildVariable[] = "LSTCHK_SCREEN_TMUX_CHILD";

void DrawInTmux(Screen& screen) {
  ProgressInputs in;
  in.titleText = kTitleText;
  in.longDate = "July 4, 1994";
  in.listingPath = "C:\\BBS\\FILES.FMS";
  in.newListingPath = "C:\\BBS\\NEW.FMS";
  in.trashPath = "NOTFOUND.TXT";
  DrawProgressScreen(screen, in);
  WriteAt(screen,
          Text("\x1b[2J\x1b]2;t\a\x0e\x1b(0q\x9b"
               "5m\x7f\xff",
               17),
          11, 26, 0x9E);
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

TEST(TmuxTest, TheDrawnScreenShowsTheSameInARealTerminal) {
  if (!testing::TmuxAvailable()) GTEST_SKIP() << "no tmux";
  const testing::TmuxCapture shownScreen =
      testing::CaptureInTmux(kChildVariable, "1", "Press [Esc]");
  ASSERT_NE(shownScreen.plain.find("Press [Esc]"), std::string::npos) << shownScreen.plain;
  const testing::VtScreen& vt = shownScreen.cells;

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

// The shell's view after the setup dialog on the common 24 rows: the
// confirmation and the closing line stay in view, and what the shell
// prints next comes on the row below them, covering nothing.
TEST(TmuxTest, TheShellGoesOnBelowTheSetupDialogsLastLineOn24Rows) {
  if (!testing::TmuxAvailable()) GTEST_SKIP() << "no tmux";
  testing::TempDir dir;
  testing::TmuxSession session("cd " + testing::Quoted(dir.root) + " && env LC_ALL=C.UTF-8 " +
                                   testing::Quoted(LSTCHK_BINARY) + "; printf 'PROMPT>'; sleep 60",
                               24, 80);
  ASSERT_TRUE(session.started);
  const std::string first = session.WaitFor("download directories in your system:");
  ASSERT_NE(first.find("download directories in your system:"), std::string::npos) << first;
  for (const char* answer : {"3", "FILES\\A", "FILES\\B", "FILES\\C", "MASTER.FMS", "NEW.FMS", "y"})
    session.Type(answer, true);
  const std::string pane = session.WaitFor("PROMPT>");
  std::vector<std::string> rows;
  for (size_t start = 0, end; start < pane.size(); start = end + 1) {
    end = pane.find('\n', start);
    if (end == std::string::npos) end = pane.size();
    std::string row = pane.substr(start, end - start);
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 24u) << pane;
  EXPECT_EQ(rows[21], "Is the above correct? y") << pane;
  EXPECT_EQ(rows[22], "Configuration file LSTCHK.CNF saved on default drive.") << pane;
  EXPECT_EQ(rows[23], "PROMPT>") << pane;
}

}  // namespace
}  // namespace lstchk
