// Runs of the built program on a pseudo-terminal, read back through the
// test terminal emulator.
#ifndef LSTCHK_TESTS_RUN_TERMINAL_SUPPORT_H
#define LSTCHK_TESTS_RUN_TERMINAL_SUPPORT_H

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/pty.h"
#include "support/vt.h"

namespace lstchk::testing {

// The glyphs of columns first to last of a row, as bytes.
inline std::string RowText(const VtScreen& vt, int row, int first, int last) {
  std::string text;
  for (int c = first; c <= last; ++c) text += static_cast<char>(vt.At(row, c).glyph);
  return text;
}

// The whole row with its trailing blanks taken off.
inline std::string RowText(const VtScreen& vt, int row) {
  std::string text = RowText(vt, row, 1, vt.columns);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Starts the program in the directory with a terminal of 80 by 25 as its
// controlling terminal and its standard streams (unless the options make
// the input or the output a pipe).
inline PtyChild StartProgramInPty(const std::string& directory,
                                  const std::vector<std::string>& arguments = {},
                                  const PtyOptions& options = {}) {
  return StartInPty(
      [directory, arguments](int, int) {
        if (chdir(directory.c_str()) != 0) return;
        signal(SIGXFSZ, SIG_DFL);  // as a shell starts it, whatever the test ignores
        std::vector<std::string> store{LSTCHK_BINARY};
        store.insert(store.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : store) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
      },
      options);
}

// Keys typed before the program has its terminal modes would be echoed by
// the terminal itself; this waits for the modes, collecting what is drawn.
inline void WaitForRawModes(PtyChild& child) {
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

// Waits for the end of the program and gives the screen it left; the
// exit status goes to *status.
inline VtScreen FinishedScreen(PtyChild& child, int* status) {
  *status = FinishChild(child);
  VtScreen vt(25, 80);
  Feed(vt, child.screen);
  return vt;
}

}  // namespace lstchk::testing

#endif
