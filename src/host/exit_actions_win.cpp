// The ways out on Windows. The break comes through the console's control
// handler, which runs the exit actions itself; what is left for here is a
// crash: an exception that nothing handles runs the exit actions before
// the system ends the program, and so does abort().
#include <windows.h>

#include <atomic>
#include <csignal>

#include "host/exit_actions.h"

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

// The exit status of a program ended by the break, as on POSIX shells.
constexpr UINT kBreakStatus = 130;

}  // namespace

// Ctrl-C and Ctrl-Break end the program with the break's status.
void EndByRecordedBreak() {
  if (RecordedBreak() == Break::kNone) return;
  RunExitActions();
  ExitProcess(kBreakStatus);
}

// The console's break comes through its control handler on a thread of
// its own, which no signal mask holds back.
void HoldEndingSignals() {}
void ReleaseEndingSignals() {}

void InstallExitHandlers() {
  if (installed.exchange(true)) return;
  SetUnhandledExceptionFilter(OnUnhandledException);
  std::signal(SIGABRT, OnAbort);
}

}  // namespace lstchk
