// The Windows console as the terminal: its input and screen buffer opened
// as CONIN$ and CONOUT$ (the console the program runs in, whatever the
// standard streams are), keys read as console input events, and the break
// (Ctrl-C, Ctrl-Break, the console closed) through the console's control
// handler.
#include "screen/terminal.h"

#include <windows.h>

#include "host/exit_actions.h"
#include "screen/console_win.h"
#include "screen/cp437.h"
#include "screen/keys.h"

namespace lstchk {

namespace {

// The exit status of a program ended by the break, as on POSIX shells.
constexpr UINT kBreakStatus = 130;
constexpr uint16_t kEsc = 27;

// What the control handler needs to hand the console back: it runs on a
// thread of its own and has no other way to reach it.
struct SavedConsole {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  DWORD inModes = 0;
  DWORD outModes = 0;
  WORD attribute = 7;
  COORD origin{0, 0};
  volatile LONG active = 0;  // the console has the program's modes
};
SavedConsole saved;

HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

void CloseConsole() {
  if (saved.in != INVALID_HANDLE_VALUE) CloseHandle(saved.in);
  if (saved.out != INVALID_HANDLE_VALUE) CloseHandle(saved.out);
  saved.in = INVALID_HANDLE_VALUE;
  saved.out = INVALID_HANDLE_VALUE;
}

// The terminal's exit action: the console's modes as they were.
void RestoreModes() {
  if (InterlockedExchange(&saved.active, 0) == 0) return;
  SetConsoleMode(saved.in, saved.inModes);
  SetConsoleMode(saved.out, saved.outModes);
}

// The break: the outputs written whole and the console handed back by the
// exit actions, then the end. During the scan Ctrl-C and Ctrl-Break only
// stop the scan after its line, once; closing the console ends at once.
BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  if (event != CTRL_CLOSE_EVENT && RecordBreak(Break::kInterrupt)) return TRUE;
  RunExitActions();
  ExitProcess(kBreakStatus);
}

bool IsModifier(WORD virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN: return true;
    default: return false;
  }
}

// The key of a key-down event as the PC keyboard gives it: a character's
// code page 437 byte, Esc 27, Alt with a printable character and the keys
// without a character 0 plus the scan code; -1 for none (a modifier
// alone, Alt+Space, a character without a byte).
int KeyOf(const KEY_EVENT_RECORD& event) {
  if (!event.bKeyDown || IsModifier(event.wVirtualKeyCode)) return -1;
  const DWORD state = event.dwControlKeyState;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const char32_t character = event.uChar.UnicodeChar;
  // Right Alt with Ctrl is AltGr, which types characters.
  if (alt && !ctrl && character >= 32 && character < 127) {
    const uint16_t scan = AltKey(static_cast<char>(character));
    return scan == 0 ? -1 : kExtendedKey | scan;
  }
  if (character != 0) return Cp437ByteOf(character);
  if (event.wVirtualKeyCode == VK_ESCAPE) return kEsc;
  return kExtendedKey | (event.wVirtualScanCode & 0xFF);
}

// The window's size and place in the screen buffer; false when it cannot
// be asked.
bool ReadWindow(int& width, int& height, COORD& origin) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(saved.out, &info)) return false;
  width = info.srWindow.Right - info.srWindow.Left + 1;
  height = info.srWindow.Bottom - info.srWindow.Top + 1;
  origin = COORD{info.srWindow.Left, info.srWindow.Top};
  return width > 0 && height > 0;
}

}  // namespace

HANDLE ConsoleOutput() { return saved.out; }
COORD ConsoleOrigin() { return saved.origin; }
WORD ConsolePlainAttribute() { return saved.attribute; }

// The console places its cursor whatever TERM says.
bool AttachTerminal(Terminal& terminal, int inFd, const TerminalEnvironment& env) {
  if (terminal.attached) return true;
  saved.in = OpenConsole(L"CONIN$");
  saved.out = OpenConsole(L"CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // No console (a scheduled task, a service): the screen is memory only.
  if (saved.in == INVALID_HANDLE_VALUE || saved.out == INVALID_HANDLE_VALUE ||
      !GetConsoleMode(saved.in, &saved.inModes) || !GetConsoleMode(saved.out, &saved.outModes) ||
      !GetConsoleScreenBufferInfo(saved.out, &info)) {
    CloseConsole();
    return false;
  }
  saved.attribute = info.wAttributes;
  terminal.attached = true;
  terminal.colour = env.colours;
  terminal.keyboardIsInput = IsAttachedTerminal(terminal, inFd);
  // Keys one by one without echo; Ctrl-C stays the break.
  SetExitAction(kExitTerminal, RestoreModes);
  SetConsoleCtrlHandler(OnControl, TRUE);
  saved.active = 1;
  SetConsoleMode(saved.in, saved.inModes & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  UpdateTerminalSize(terminal, true);
  return true;
}

bool IsAttachedTerminal(const Terminal& terminal, int fd) {
  if (!terminal.attached || fd < 0 || fd > 2) return false;
  static constexpr DWORD kStandard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(kStandard[fd]), &mode) != 0;
}

void ReleaseTerminal(Terminal& terminal) {
  if (!terminal.attached) return;
  SetConsoleCtrlHandler(OnControl, FALSE);
  RestoreModes();
  SetExitAction(kExitTerminal, nullptr);
  CloseConsole();
  terminal.attached = false;
}

void BreakProgram(Terminal& terminal) {
  RunExitActions();
  ReleaseTerminal(terminal);
  ExitProcess(kBreakStatus);
}

bool UpdateTerminalSize(Terminal& terminal, bool force) {
  int width = 0;
  int height = 0;
  COORD origin{};
  if (!ReadWindow(width, height, origin)) return force;
  const bool changed = width != terminal.width || height != terminal.height ||
                       origin.X != saved.origin.X || origin.Y != saved.origin.Y;
  terminal.width = width;
  terminal.height = height;
  saved.origin = origin;
  return force || changed;
}

void SendToTerminal(Terminal& terminal, const std::string& bytes) {
  if (terminal.failed || bytes.empty()) return;
  DWORD written = 0;
  if (!WriteConsoleA(saved.out, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr)) {
    terminal.failed = true;
    return;
  }
  terminal.bytesSent += written;
}

int ReadTerminalKeys(Terminal&, uint16_t* keys, int room) {
  int count = 0;
  // The console hands its events over once its handle is waited on.
  while (count < room && WaitForSingleObject(saved.in, 0) == WAIT_OBJECT_0) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(saved.in, &record, 1, &read) || read != 1) break;
    if (record.EventType != KEY_EVENT) continue;
    const int key = KeyOf(record.Event.KeyEvent);
    for (int n = record.Event.KeyEvent.wRepeatCount; key >= 0 && n > 0 && count < room; --n)
      keys[count++] = static_cast<uint16_t>(key);
  }
  return count;
}

bool WaitForTerminalInput(Terminal&) {
  return WaitForSingleObject(saved.in, INFINITE) == WAIT_OBJECT_0;
}

}  // namespace lstchk
