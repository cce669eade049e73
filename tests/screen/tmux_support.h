// Reading the screen back from a real terminal emulator: a command runs in
// a detached tmux session, keys are sent to it, and the pane is read back
// with its colours.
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

// The word in single quotes for the shell.
inline std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A detached session of its own server, running one shell command in a
// pane of the given size; the server ends with the value.
struct TmuxSession {
  TmuxSession(const std::string& command, int rows, int columns) : rows(rows), columns(columns) {
    tmux = "tmux -f /dev/null -S " + Quoted(dir.Path("socket")) + " ";
    started = system((tmux + "new-session -d -x " + std::to_string(columns) + " -y " +
                      std::to_string(rows) + " " + Quoted(command))
                         .c_str()) == 0;
  }
  ~TmuxSession() {
    if (system((tmux + "kill-server >/dev/null 2>&1").c_str()) != 0) {
      // The session may already have gone.
    }
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The pane's text, one line to a row.
  std::string Pane() const { return Shell(tmux + "capture-pane -p 2>/dev/null"); }
  // Waits until the pane shows the marker (at most 10 s); the pane then.
  std::string WaitFor(const std::string& marker) const {
    std::string pane;
    for (int i = 0; i < 500 && started; ++i) {
      pane = Pane();
      if (pane.find(marker) != std::string::npos) break;
      usleep(20000);
    }
    return pane;
  }
  // Types the text as it is, then Enter when asked.
  void Type(const std::string& text, bool enter) const {
    std::string command = tmux + "send-keys -l -- " + Quoted(text);
    if (enter) command += " && " + tmux + "send-keys C-m";
    if (system((command + " >/dev/null 2>&1").c_str()) != 0) {
      // A session that has gone shows in the pane read back.
    }
  }
  // The pane's cells with their colours.
  VtScreen Cells() const {
    return PaneRows(Shell(tmux + "capture-pane -e -p -N 2>/dev/null"), rows, columns);
  }

  TempDir dir;
  std::string tmux;
  int rows;
  int columns;
  bool started = false;
};

// The path of this test program, to run it again inside tmux.
inline std::string ThisProgram() {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return "";
  return self;
}

struct TmuxCapture {
  std::string plain;       // the pane's text, empty when tmux failed
  VtScreen cells{25, 80};  // the pane's cells with their colours
};

// Starts this program in an 80 x 25 session with `variable`=`value` in a
// UTF-8 locale, waits until the pane shows `marker`, captures it, sends a
// key and ends the session.
inline TmuxCapture CaptureInTmux(const std::string& variable, const std::string& value,
                                 const std::string& marker) {
  TmuxCapture capture;
  const std::string self = ThisProgram();
  if (self.empty()) return capture;
  TmuxSession session("env LC_ALL=C.UTF-8 " + variable + "=" + value + " " + Quoted(self), 25, 80);
  if (!session.started) return capture;
  capture.plain = session.WaitFor(marker);
  usleep(100000);
  capture.cells = session.Cells();
  session.Type("x", false);
  usleep(200000);
  return capture;
}

}  // namespace lstchk::testing

#endif
