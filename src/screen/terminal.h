// The controlling terminal: the one owner of its modes, which it restores
// on every way out (normal end, break, SIGTERM, SIGHUP, SIGQUIT, a crash).
#ifndef LSTCHK_SCREEN_TERMINAL_H
#define LSTCHK_SCREEN_TERMINAL_H

namespace lstchk {

struct Terminal {
  int fd = -1;  // -1: no terminal, the screen lives in memory only
  // The rest is owned by terminal.cpp and the renderer.
};

}  // namespace lstchk

#endif
