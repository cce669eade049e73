// Reading the screen back from a real terminal emulator: the test program
// runs itself again inside a detached tmux session, and the pane is read
// back with its colours.
#ifndef LSTCHK_TESTS_SCREEN_TMUX_SUPPORT_H
#define LSTCHK_TESTS_SCREEN_TMUX_SUPPORT_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/temp_dir.h"
#include "support/vt.h"

namespace lstchk::testing {

inline bool TmuxAvailable() { return system("command -v tmux >/dev/null 2>&1") == 0; }

inline std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

struct TmuxCapture {
  std::string plain;           // the pane's text, empty when tmux failed
  VtScreen cells{25, 80};      // the pane's cells with their colours
};

// Starts this program in an 80 x 25 session with `variable`=`value` in a
// UTF-8 locale, waits until the pane shows `marker`, captures it, sends a
// key and ends the session.
inline TmuxCapture CaptureInTmux(const std::string& variable, const std::string& value,
                                 const std::string& marker) {
  TmuxCapture capture;
  TempDir dir;
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return capture;
  const std::string tmux = "tmux -f /dev/null -S '" + dir.Path("socket") + "' ";
  if (system((tmux + "new-session -d -x 80 -y 25 \"env LC_ALL=C.UTF-8 " + variable + "=" +
              value + " '" + self + "'\"").c_str()) != 0)
    return capture;
  for (int i = 0; i < 500 && capture.plain.find(marker) == std::string::npos; ++i) {
    usleep(20000);
    capture.plain = Shell(tmux + "capture-pane -p 2>/dev/null");
  }
  usleep(100000);
  const std::string pane = Shell(tmux + "capture-pane -e -p -N 2>/dev/null");
  if (system((tmux + "send-keys x >/dev/null 2>&1; sleep 0.2; " + tmux +
              "kill-server >/dev/null 2>&1").c_str()) != 0) {
    // The session may already have gone; the capture stands.
  }
  // One row to a line, fed row by row so that the rows stay apart whatever
  // the lines hold.
  size_t start = 0;
  for (int row = 1; row <= 25 && start < pane.size(); ++row) {
    size_t end = pane.find('\n', start);
    if (end == std::string::npos) end = pane.size();
    capture.cells.row = row;
    capture.cells.column = 1;
    capture.cells.wrapPending = false;
    Feed(capture.cells, pane.substr(start, end - start));
    start = end + 1;
  }
  return capture;
}

}  // namespace lstchk::testing

#endif
