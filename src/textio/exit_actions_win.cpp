// The ways out on Windows. The break comes through the console's control
// handler, which runs the exit actions itself; what is left for here is a
// crash: an exception that nothing handles runs the exit actions before
// the system ends the program, and so does abort().
#include <windows.h>

#include <atomic>
#include <csignal>

#include "textio/exit_actions.h"

namespace lstchk {

namespace {

std::atomic<bool> installed{false};

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS*) {
  RunExitActions();
  return EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int signal) {
  RunExitActions();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void InstallExitHandlers() {
  if (installed.exchange(true)) return;
  SetUnhandledExceptionFilter(OnUnhandledException);
  std::signal(SIGABRT, OnAbort);
}

}  // namespace lstchk
