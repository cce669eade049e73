// Reading a Windows console back from a real terminal emulator: under wine,
// the test program starts itself again, or starts lstchk.exe, in a detached
// tmux session, wine draws that program's console onto the pane, and the
// pane is read back with its colours. Wine starts host (Unix) programs as
// it starts Windows ones, which is how the test reaches tmux. Windows
// builds only.
#ifndef LSTCHK_TESTS_SUPPORT_WINE_CONSOLE_H
#define LSTCHK_TESTS_SUPPORT_WINE_CONSOLE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/vt.h"

namespace lstchk::testing {

// Runs the script with the host's /bin/sh and gives its exit status, or -1
// when it could not be started (not under wine) or did not end within a
// minute. What the script writes to its standard output lands in *output
// when one is given.
int HostShell(const std::string& script, std::string* output = nullptr);

// True when this program runs under wine, started by tools/wine-run (which
// names the wine to start again), and the host has tmux.
bool WinePaneAvailable();

// A detached tmux session, rows x 80, running a program under wine.
struct WinePane {
  std::string socket;  // the tmux server's socket, as a word of the host's shell
  int rows = 25;
  std::wstring statusFile;  // where the exit status of StartProgramPane's run comes
  std::wstring outputFile;  // where every byte StartProgramPane's run sent the pane goes
};

// Starts the session on a copy of this program with `variable`=1 in its
// environment; false when tmux or wine could not be started.
bool StartWinePane(WinePane& pane, const std::string& variable, int rows);

// Starts the session on LSTCHK_BINARY with the arguments (in UTF-8, as
// the host's shell passes them on to wine), in the directory (a path of
// this program's); the pane's shell keeps the program's exit status for
// ProgramStatus and stays, so that what the program left on the console
// can still be read. False when tmux or wine could not be started.
bool StartProgramPane(WinePane& pane, const std::string& directory, int rows,
                      const std::vector<std::string>& arguments = {});

// The exit status of the program StartProgramPane started, once it has
// ended (within a minute), else -1.
int ProgramStatus(const WinePane& pane);

// Waits (about 20 s at most) until the pane's text holds `text`; false
// when it never does.
bool WaitForPaneText(const WinePane& pane, const std::string& text);

// Every byte that the program StartProgramPane started sent the pane, also
// what a later clear of the screen wiped away.
std::string PaneOutput(const WinePane& pane);

// The pane's text, one line to a row.
std::string PaneText(const WinePane& pane);

// The pane's cells with their glyphs and colours.
VtScreen PaneCells(const WinePane& pane);

// Types keys into the pane, in tmux's key names ("Escape", "Up", "M-x").
void SendKeys(const WinePane& pane, const std::string& keys);

// Ends the session and whatever still runs in it.
void EndWinePane(WinePane& pane);

// The console attribute a cell shown on the pane stands for, the
// terminal's own colours taken as light grey on black; the console's bit 7
// is a bright background (colours 100 to 107).
int ShownConsoleAttribute(VtCell cell);

// A test with a copy of this program in a tmux pane under wine, ended
// after the test; skipped where wine or tmux is missing.
class WinePaneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the copy with `child` set on `rows` rows and waits until it
  // shows `marker`.
  ::testing::AssertionResult Start(const char* child, int rows, const std::string& marker);

  WinePane pane;
};

}  // namespace lstchk::testing

#endif
