// The Windows console under wine in a real terminal: what the host code of
// the Windows screen rests on. The test program runs itself again in a tmux
// pane under wine, and the pane is read back with its colours.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "screen/cp437.h"
#include "support/wine_console.h"

namespace lstchk {
namespace {

constexpr char kCellsChild[] = "LSTCHK_CONSOLE_CELLS_CHILD";
constexpr char kKeysChild[] = "LSTCHK_CONSOLE_KEYS_CHILD";

// The 256 attribute bytes, each on the glyph of its own byte, 16 to a
// row: byte (r - 1) * 16 + n is at row r, column 2n + 1. Each is followed
// by a black blank, as wine needs to show it faithfully: its terminal
// output resets all colours whenever the text turns light grey and then
// believes the background still set, so light grey on a colour, and the
// cells after it in that colour, would show on the terminal's own
// background. The console's cells themselves are right (read back below).
constexpr int kGridRows = 16;
constexpr int kGridBytes = 16;
constexpr int kGridColumns = 2 * kGridBytes;

HANDLE Out() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE In() { return GetStdHandle(STD_INPUT_HANDLE); }

void WriteText(const std::string& text) {
  DWORD written = 0;
  WriteConsoleA(Out(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// A key-down event, when one comes within 20 ms. The input handle is
// waited on first: wine hands the console's keys over only then.
bool KeyDown(KEY_EVENT_RECORD& key) {
  if (WaitForSingleObject(In(), 20) != WAIT_OBJECT_0) return false;
  INPUT_RECORD record{};
  DWORD read = 0;
  if (!ReadConsoleInputW(In(), &record, 1, &read) || read != 1) return false;
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  key = record.Event.KeyEvent;
  return true;
}

void WaitForQ() {
  KEY_EVENT_RECORD key{};
  while (!KeyDown(key) || key.uChar.UnicodeChar != L'q') {
  }
}

void DrawCellsAndReadThemBack() {
  CHAR_INFO cells[kGridRows * kGridColumns];
  for (int i = 0; i < kGridRows * kGridColumns; ++i) {
    const bool separator = i % 2 == 1;
    const int byte = i / 2;
    cells[i].Char.UnicodeChar =
        separator ? L' ' : static_cast<WCHAR>(Cp437CodePoint(static_cast<uint8_t>(byte)));
    cells[i].Attributes = static_cast<WORD>(separator ? 0 : byte);
  }
  const COORD size{kGridColumns, kGridRows};
  SMALL_RECT region{0, 0, kGridColumns - 1, kGridRows - 1};
  WriteConsoleOutputW(Out(), cells, size, COORD{0, 0}, &region);

  CHAR_INFO back[kGridRows * kGridColumns] = {};
  region = SMALL_RECT{0, 0, kGridColumns - 1, kGridRows - 1};
  bool same = ReadConsoleOutputW(Out(), back, size, COORD{0, 0}, &region);
  for (int i = 0; same && i < kGridRows * kGridColumns; ++i) {
    same = back[i].Char.UnicodeChar == cells[i].Char.UnicodeChar &&
           back[i].Attributes == cells[i].Attributes;
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(Out(), &info);
  SetConsoleCursorPosition(Out(), COORD{0, kGridRows + 1});
  WriteText(std::string(same ? "READ BACK SAME" : "READ BACK DIFFERS") + ", CONSOLE " +
            std::to_string(info.dwSize.X) + "x" + std::to_string(info.dwSize.Y) + " END");
}

std::atomic<bool> breakSeen{false};

BOOL WINAPI OnBreak(DWORD) {
  breakSeen = true;
  return TRUE;
}

// Shows each key as it arrives, and a break, until q.
void ShowKeys() {
  SetConsoleCtrlHandler(OnBreak, TRUE);
  WriteText("KEYS READY\r\n");
  for (;;) {
    if (breakSeen.exchange(false)) WriteText("break\r\n");
    KEY_EVENT_RECORD key{};
    if (!KeyDown(key)) continue;
    if (key.uChar.UnicodeChar == L'q') return;
    const bool alt = (key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    WriteText("vk=" + std::to_string(key.wVirtualKeyCode) +
              " scan=" + std::to_string(key.wVirtualScanCode) +
              " char=" + std::to_string(key.uChar.UnicodeChar) + (alt ? " alt" : "") + "\r\n");
  }
}

// Run before main in the copy of the program that the pane starts.
[[maybe_unused]] const bool kRanAsChild = [] {
  if (std::getenv(kCellsChild) != nullptr) {
    DrawCellsAndReadThemBack();
    WaitForQ();
    ExitProcess(0);
  }
  if (std::getenv(kKeysChild) != nullptr) {
    ShowKeys();
    ExitProcess(0);
  }
  return false;
}();

using WineConsole = testing::WinePaneTest;

TEST_F(WineConsole, CellsShowWithTheirGlyphsAndColoursAndReadBackTheSame) {
  ASSERT_TRUE(Start(kCellsChild, 25, " END"));
  EXPECT_NE(testing::PaneText(pane).find("READ BACK SAME, CONSOLE 80x25"), std::string::npos);

  const testing::VtScreen shown = testing::PaneCells(pane);
  // The console's bit 7 is a bright background, not blink: it is shown
  // with the bright colours 100 to 107.
  std::string wrong;
  for (int byte = 0; byte < kGridRows * kGridBytes; ++byte) {
    const testing::VtCell& cell = shown.At(byte / kGridBytes + 1, 2 * (byte % kGridBytes) + 1);
    const char32_t glyph = Cp437CodePoint(static_cast<uint8_t>(byte));
    // tmux may give a no-break blank back as a blank.
    const bool sameGlyph = cell.glyph == glyph || (glyph == U'\u00A0' && cell.glyph == U' ');
    if (!sameGlyph || testing::ShownConsoleAttribute(cell) != byte) {
      wrong += " " + std::to_string(byte) + " (U+" + std::to_string(cell.glyph) + " in " +
               std::to_string(testing::ShownConsoleAttribute(cell)) + ")";
    }
  }
  EXPECT_EQ(wrong, "") << "bytes shown otherwise (the glyph shown, in decimal, in the attribute)";
  testing::SendKeys(pane, "q");
}

TEST_F(WineConsole, OnFewerRowsTheConsoleHasThePanesRowsFromTheTop) {
  ASSERT_TRUE(Start(kCellsChild, 24, " END"));
  EXPECT_NE(testing::PaneText(pane).find("CONSOLE 80x24"), std::string::npos);
  EXPECT_EQ(testing::PaneCells(pane).At(1, 3).glyph, Cp437CodePoint(1));
  testing::SendKeys(pane, "q");
}

TEST_F(WineConsole, KeysArriveWithTheirScanCodesAndCtrlCIsTheBreak) {
  ASSERT_TRUE(Start(kKeysChild, 25, "KEYS READY"));
  const struct {
    const char* key;  // as tmux names it
    const char* shown;
  } cases[] = {
      {"Escape", "vk=27 scan=1 char=0\n"},
      {"Up", "vk=38 scan=72 char=0\n"},
      {"a", "vk=65 scan=30 char=97\n"},
      {"M-x", "vk=88 scan=45 char=120 alt\n"},
      {"C-c", "break\n"},
  };
  for (const auto& c : cases) {
    testing::SendKeys(pane, c.key);
    EXPECT_TRUE(testing::WaitForPaneText(pane, c.shown)) << c.key << "\n"
                                                         << testing::PaneText(pane);
  }
  testing::SendKeys(pane, "q");
}

}  // namespace
}  // namespace lstchk
