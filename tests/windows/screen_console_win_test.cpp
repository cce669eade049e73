// The screen on the Windows console under wine in a real terminal: the
// progress screen drawn by the renderer's cells, read back both from the
// console's buffer (which shows attributes exactly) and from the pane
// (what the operator sees), keys as PollKey gives them, the break, and no
// console at all.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/exit_actions.h"
#include "screen/blank_frames.h"
#include "screen/console_win.h"
#include "screen/cp437.h"
#include "screen/progress_screen.h"
#include "screen/screen.h"
#include "support/wine_console.h"
#include "support/wine_console_cells.h"
#include "textio/text.h"

namespace lstchk {
namespace {

constexpr char kProgressChild[] = "LSTCHK_SCREEN_PROGRESS_CHILD";
constexpr char kKeysChild[] = "LSTCHK_SCREEN_KEYS_CHILD";
constexpr char kBreakChild[] = "LSTCHK_SCREEN_BREAK_CHILD";
constexpr char kDetachedChild[] = "LSTCHK_SCREEN_DETACHED_CHILD";
constexpr char kBlanksChild[] = "LSTCHK_SCREEN_BLANKS_CHILD";
constexpr char kLinesChild[] = "LSTCHK_SCREEN_LINES_CHILD";
constexpr char kShortChild[] = "LSTCHK_SCREEN_SHORT_CHILD";
constexpr char kPlainChild[] = "LSTCHK_SCREEN_PLAIN_CHILD";
constexpr char kRedirectedChild[] = "LSTCHK_SCREEN_REDIRECTED_CHILD";
// The common console of 24 rows, one fewer than the grid's.
constexpr int kShortRows = 24;
// One row below the progress screen's 25 for what the child reports.
constexpr int kPaneRows = 26;

ProgressInputs Inputs() {
  ProgressInputs in;
  in.titleText = "LSTCHK - TITLE";
  in.longDate = "July 4, 1994";
  in.listingPath = "C:\\BOARD\\MASTER.FMS";
  in.newListingPath = "C:\\BOARD\\NEWFILES.LST";
  in.trashPath = "NOTFOUND.TXT";
  in.widestDir = 20;
  return in;
}

// Whether the console's buffer holds the view of the grid, each cell with
// its glyph and its attribute byte.
bool ConsoleHoldsGrid(const Screen& screen, const testing::GridView& view = {}) {
  if (view.rows > kScreenRows ||
      (view.shift + view.rows) * kScreenColumns > static_cast<int>(screen.cells.size()))
    return false;
  CHAR_INFO back[kScreenRows * kScreenColumns] = {};
  const COORD origin = ConsoleOrigin();
  SMALL_RECT region{origin.X, origin.Y, static_cast<SHORT>(origin.X + kScreenColumns - 1),
                    static_cast<SHORT>(origin.Y + view.rows - 1)};
  if (!ReadConsoleOutputW(ConsoleOutput(), back,
                          COORD{kScreenColumns, static_cast<SHORT>(view.rows)}, COORD{0, 0},
                          &region))
    return false;
  for (int i = 0; i < view.rows * kScreenColumns; ++i) {
    const Cell cell = screen.cells[static_cast<size_t>(view.shift * kScreenColumns + i)];
    if (back[i].Char.UnicodeChar != static_cast<WCHAR>(Cp437CodePoint(cell.character)) ||
        back[i].Attributes != testing::ShownAttribute(cell, view))
      return false;
  }
  return true;
}

void Report(Screen& screen, const Text& text, int row = kPaneRows) {
  WriteAt(screen, text + Text(80 - text.size() % 80, ' '), row, 1, 7);
  FlushScreen(screen);
}

// Draws the progress screen and says on `verdictRow` whether the console's
// buffer holds the grid's rows from shift + 1 on, `rows` of them (without
// colours, all in the attribute the console's text had), until q.
void DrawProgressAndReadItBack(int shift, int rows, int verdictRow) {
  Screen screen;
  OpenScreen(screen);
  DrawProgressScreen(screen, Inputs());
  FlushScreen(screen);
  const testing::GridView view{shift, rows, ColoursWanted() ? -1 : ConsolePlainAttribute()};
  Report(screen, ConsoleHoldsGrid(screen, view) ? "READ BACK SAME END" : "READ BACK DIFFERS END",
         verdictRow);
  while (PollKey(screen) != "q") Sleep(5);
  CloseScreen(screen);
}

// Shows the bytes of each key PollKey gives, until q.
void ShowKeys() {
  Screen screen;
  OpenScreen(screen);
  ClearScreen(screen);
  Text shown = "KEYS";
  Report(screen, shown);
  for (;;) {
    const Text key = PollKey(screen);
    if (key.empty()) {
      Sleep(5);
      continue;
    }
    if (key == "q") break;
    shown += " [";
    for (unsigned char byte : key) shown += " " + std::to_string(byte);
    shown += "]";
    Report(screen, shown);
  }
  CloseScreen(screen);
}

// The window's cells in a glyph and colours no frame uses, so that a
// blank the renderer leaves out shows.
void PaintTheConsole() {
  const HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info)) return;
  const COORD top{info.srWindow.Left, info.srWindow.Top};
  const DWORD count = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1) *
                      static_cast<DWORD>(info.srWindow.Bottom - info.srWindow.Top + 1);
  DWORD done = 0;
  FillConsoleOutputCharacterW(out, L'Z', count, top, &done);
  FillConsoleOutputAttribute(out, 0x5A, count, top, &done);
  CloseHandle(out);
}

// Draws each frame of blanks on a painted console and says whether the
// console's buffer holds it; the last stays on the pane until q.
void DrawBlanksAndReadThemBack() {
  PaintTheConsole();
  Screen screen;
  OpenScreen(screen);
  Text shown = OutputIsTerminal(screen) ? "BLANKS" : "BLANKS OUTPUT NOT THE CONSOLE";
  for (const char* how : {"clear", "scroll"}) {
    testing::DrawBlankFrame(screen, how);
    FlushScreen(screen);
    shown += std::string(" ") + how + (ConsoleHoldsGrid(screen) ? " SAME" : " DIFFERS");
  }
  Report(screen, shown + " END");
  while (PollKey(screen) != "q") Sleep(5);
  CloseScreen(screen);
}

// Two lines typed at the keyboard, ReadLine waiting for each: the first
// edited with Backspace, the second longer than the 127 characters kept.
void ReadTwoLines() {
  Screen screen;
  OpenScreen(screen);
  ClearScreen(screen);
  Report(screen, "LINES READY");
  PrintText(screen, "Name? ");
  const Text first = ReadLine(screen);
  const Text second = ReadLine(screen);
  Text shown = "LINES [" + first + "]";
  shown += second == Text(126, 'x') + "y" ? " LONG KEPT" : " LONG " + IntToText(second.size());
  FlushScreen(screen);
  shown += ConsoleHoldsGrid(screen) ? " SAME" : " DIFFERS";
  Report(screen, shown + " END");
  while (PollKey(screen) != "q") Sleep(5);
  CloseScreen(screen);
}

DWORD InputModes() {
  DWORD modes = 0;
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &modes);
  return modes;
}

// The standard output a file in the console, as `lstchk > LOG.TXT` runs:
// printed text goes to the file byte for byte and not into the grid, the
// keyboard is read key by key with Ctrl-C the break, and the console's
// modes are as they were once the screen is closed. The verdict is written
// after that, at row 26.
void PrintIntoARedirectedOutput() {
  wchar_t dir[MAX_PATH];
  const std::wstring path =
      std::wstring(dir, GetTempPathW(MAX_PATH, dir)) + L"lstchk-redirected-output";
  const int file = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IWRITE);
  const DWORD before = InputModes();
  _dup2(file, 1);
  SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
  Screen screen;
  OpenScreen(screen);
  Text shown = "STREAMS";
  if (OutputIsTerminal(screen) || !InputIsTerminal(screen)) shown += " NOT AS REDIRECTED";
  const DWORD during = InputModes();
  if ((during & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) != 0 ||
      (during & ENABLE_PROCESSED_INPUT) == 0)
    shown += " MODES NOT THE PROGRAM'S";
  ClearScreen(screen);
  WriteAt(screen, "drawn", 2, 1, 0x1F);
  PrintText(screen, "found\r\n\tA");
  FlushScreen(screen);
  if (!ConsoleHoldsGrid(screen)) shown += " CONSOLE DIFFERS";
  CloseScreen(screen);
  if (InputModes() != before) shown += " MODES NOT RESTORED";
  _close(1);
  std::ifstream in{std::filesystem::path(path), std::ios::binary};
  const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (written != "found\r\n\tA") shown += " OUTPUT DIFFERS";
  in.close();
  DeleteFileW(path.c_str());
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                     nullptr);
  shown += " END";
  DWORD done = 0;
  WriteConsoleOutputCharacterA(console, shown.data(), static_cast<DWORD>(shown.size()),
                               COORD{0, kPaneRows - 1}, &done);
  // Until a key, or the pane's end.
  WaitForSingleObject(GetStdHandle(STD_INPUT_HANDLE), 20000);
}

// Where the break child's exit action leaves its mark.
std::wstring BreakMarker() {
  wchar_t dir[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir, n) + L"lstchk-break-marker";
}

void MarkTheBreak() {
  const HANDLE file = CreateFileW(BreakMarker().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// Polls the keyboard, as the scan does, until the break ends it.
void WaitForTheBreak() {
  Screen screen;
  OpenScreen(screen);
  SetExitAction(kExitOutputs, MarkTheBreak);
  ClearScreen(screen);
  Report(screen, "BREAK READY");
  for (;;) {
    PollKey(screen);
    Sleep(5);
  }
}

// The copies of the program that the pane starts, by the variable set.
struct PaneChild {
  const char* variable;
  void (*run)();
};
const PaneChild kPaneChildren[] = {
    {kProgressChild, [] { DrawProgressAndReadItBack(0, kScreenRows, kPaneRows); }},
    // On 24 rows the grid keeps its 25, the console shows the last 24.
    {kShortChild, [] { DrawProgressAndReadItBack(1, kShortRows, kScreenRows); }},
    {kPlainChild,
     [] {
       _putenv_s("NO_COLOR", "1");
       DrawProgressAndReadItBack(0, kScreenRows, kPaneRows);
     }},
    {kKeysChild, ShowKeys},
    {kBlanksChild, DrawBlanksAndReadThemBack},
    {kLinesChild, ReadTwoLines},
    {kBreakChild, WaitForTheBreak},
    {kRedirectedChild, PrintIntoARedirectedOutput},
};

// Run before main in the copy of the program that the pane starts.
[[maybe_unused]] const bool kRanAsChild = [] {
  for (const PaneChild& child : kPaneChildren) {
    if (std::getenv(child.variable) != nullptr) {
      child.run();
      ExitProcess(0);
    }
  }
  if (std::getenv(kDetachedChild) != nullptr) {
    // Without a console the screen lives in memory only.
    Screen screen;
    OpenScreen(screen);
    ExitProcess(HasTerminal(screen) ? 1 : 0);
  }
  return false;
}();

class ScreenOnWineConsole : public testing::WinePaneTest {
 protected:
  // Starts the child, which draws the progress screen on `rows` rows and
  // says whether its console's buffer holds it; the pane must show the
  // view of the grid as well.
  void ExpectProgressShown(const char* child, int rows, const testing::GridView& view) {
    ASSERT_TRUE(Start(child, rows, " END"));
    EXPECT_NE(testing::PaneText(pane).find(" SAME END"), std::string::npos)
        << "the console's cells are not the grid's\n"
        << testing::PaneText(pane);
    Screen expected;
    DrawProgressScreen(expected, Inputs());
    EXPECT_EQ(testing::CellsShownOtherwise(testing::PaneCells(pane), expected, view), "")
        << "cells shown otherwise (row:column, the glyph in decimal, attribute)";
    testing::SendKeys(pane, "q");
  }
};

// As a scheduled task starts it: no console at all.
TEST(ScreenWithoutConsole, IsMemoryOnly) {
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  SetEnvironmentVariableA(kDetachedChild, "1");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  std::wstring command = L"\"" + std::wstring(self) + L"\"";
  const BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE,
                                      DETACHED_PROCESS, nullptr, nullptr, &startup, &child);
  SetEnvironmentVariableA(kDetachedChild, nullptr);
  ASSERT_TRUE(started);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 99;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  EXPECT_EQ(status, 0u) << "the detached copy found a console";
}

TEST_F(ScreenOnWineConsole, TheProgressScreenShowsWithItsGlyphsAndColours) {
  ExpectProgressShown(kProgressChild, kPaneRows, {});
}

TEST_F(ScreenOnWineConsole, OnFewerRowsTheConsoleShowsTheGridsLastRows) {
  ExpectProgressShown(kShortChild, kShortRows, {1, kShortRows - 1});  // the verdict on the last
}

// The pane's own colours are light grey on black, the console's 7.
TEST_F(ScreenOnWineConsole, WithoutColoursEveryCellIsInTheConsolesOwnColours) {
  ExpectProgressShown(kPlainChild, kPaneRows, {0, kScreenRows, 7});
}

// The console's own blanks are neither attribute 7 nor blank: every blank
// of a cleared or scrolled grid reaches it as a written cell.
TEST_F(ScreenOnWineConsole, BlankCellsShowInTheirOwnColoursAfterAClearAndAScroll) {
  ASSERT_TRUE(Start(kBlanksChild, kPaneRows, " END"));
  EXPECT_NE(testing::PaneText(pane).find("BLANKS clear SAME scroll SAME"), std::string::npos)
      << testing::PaneText(pane);

  Screen expected;
  expected.rows = kPaneRows;
  expected.outputIsTerminal = true;  // printed text goes into its grid
  testing::DrawBlankFrame(expected, "scroll");
  EXPECT_EQ(testing::CellsShownOtherwise(testing::PaneCells(pane), expected), "")
      << "cells shown otherwise (row:column, the glyph in decimal, attribute)";
  testing::SendKeys(pane, "q");
}

TEST_F(ScreenOnWineConsole, KeysComeAsThePcKeyboardGivesThem) {
  ASSERT_TRUE(Start(kKeysChild, kPaneRows, "KEYS"));
  const struct {
    const char* key;  // as tmux names it
    const char* shown;
  } cases[] = {
      {"Escape", "[ 27]"}, {"Up", "[ 0 72]"}, {"a", "[ 97]"},
      {"M-x", "[ 0 45]"},  {"F1", "[ 0 59]"}, {"Enter", "[ 13]"},
  };
  std::string expected = "KEYS";
  for (const auto& c : cases) {
    testing::SendKeys(pane, c.key);
    expected += std::string(" ") + c.shown;
    EXPECT_TRUE(testing::WaitForPaneText(pane, expected)) << c.key << "\n"
                                                          << testing::PaneText(pane);
  }
  testing::SendKeys(pane, "q");
}

TEST_F(ScreenOnWineConsole, ReadLineEditsRefusesThe128thCharacterAndEchoes) {
  ASSERT_TRUE(Start(kLinesChild, kPaneRows, "LINES READY"));
  for (const char* keys : {"-l ab", "BSpace", "-l c", "BSpace", "-l d", "Enter"})
    testing::SendKeys(pane, keys);
  testing::SendKeys(pane, "-l " + std::string(130, 'x'));
  for (const char* keys : {"BSpace", "-l y", "Enter"}) testing::SendKeys(pane, keys);
  ASSERT_TRUE(testing::WaitForPaneText(pane, " END")) << testing::PaneText(pane);
  const std::string text = testing::PaneText(pane);
  EXPECT_NE(text.find("LINES [ad] LONG KEPT SAME END"), std::string::npos) << text;
  EXPECT_EQ(text.substr(0, text.find('\n')), "Name? ad");
  EXPECT_NE(text.find('\n' + std::string(80, 'x') + '\n' + std::string(46, 'x') + "y\n"),
            std::string::npos)
      << text;
  testing::SendKeys(pane, "q");
}

TEST_F(ScreenOnWineConsole, ARedirectedOutputTakesThePrintedTextAndTheModesComeBack) {
  ASSERT_TRUE(Start(kRedirectedChild, kPaneRows, " END"));
  const std::string text = testing::PaneText(pane);
  EXPECT_NE(text.find("STREAMS END"), std::string::npos) << text;
  testing::SendKeys(pane, "q");
}

TEST_F(ScreenOnWineConsole, CtrlCRunsTheExitActions) {
  DeleteFileW(BreakMarker().c_str());
  ASSERT_TRUE(Start(kBreakChild, kPaneRows, "BREAK READY"));
  testing::SendKeys(pane, "C-c");
  bool marked = false;
  for (int i = 0; i < 1000 && !marked; ++i) {
    marked = GetFileAttributesW(BreakMarker().c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!marked) Sleep(10);
  }
  EXPECT_TRUE(marked) << testing::PaneText(pane);
  DeleteFileW(BreakMarker().c_str());
}

}  // namespace
}  // namespace lstchk
