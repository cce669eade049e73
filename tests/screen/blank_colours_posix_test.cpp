// Blank cells as a real terminal emulator shows them: an emulator keeps
// only the background of a cell it erases, so the blanks of a cleared or
// scrolled screen must reach it as written cells to show in attribute 7.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "screen/blank_frames.h"
#include "screen/cp437.h"
#include "screen/screen.h"
#include "screen/tmux_support.h"

namespace lstchk {
namespace {

constexpr char kChildVariable[] = "LSTCHK_SCREEN_BLANKS_CHILD";

[[maybe_unused]] const bool kRanAsChild = [] {
  const char* how = std::getenv(kChildVariable);
  if (how == nullptr) return false;
  Screen screen;
  OpenScreen(screen);
  testing::DrawBlankFrame(screen, how);
  FlushScreen(screen);
  while (PollKey(screen).empty()) usleep(10000);
  CloseScreen(screen);
  _exit(0);
}();

class BlankColoursTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BlankColoursTest, EveryCellShowsInItsOwnColours) {
  if (!testing::TmuxAvailable()) GTEST_SKIP() << "no tmux";
  const std::string how = GetParam();
  const std::string marker = how == "clear" ? "ab" : "end";
  const testing::TmuxCapture shownScreen = testing::CaptureInTmux(kChildVariable, how, marker);
  ASSERT_NE(shownScreen.plain.find(marker), std::string::npos) << shownScreen.plain;
  const testing::VtScreen& vt = shownScreen.cells;

  Screen expected;
  expected.outputIsTerminal = true;  // printed text goes into its grid
  testing::DrawBlankFrame(expected, how);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const Cell& cell = expected.cells[(r - 1) * 80 + (c - 1)];
      const testing::VtCell& shown = vt.At(r, c);
      ASSERT_EQ(shown.glyph, Cp437CodePoint(cell.character)) << "row " << r << ", column " << c;
      ASSERT_EQ(testing::CgaAttribute(shown), cell.attribute) << "row " << r << ", column " << c;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, BlankColoursTest, ::testing::Values("clear", "scroll"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace lstchk
