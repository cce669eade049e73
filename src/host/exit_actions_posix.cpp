// The ways out on POSIX: a handler for every signal whose default action
// ends the program runs the exit actions and then meets that default.
#include "host/exit_actions.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace lstchk {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP,
#ifdef SIGPOLL
                                  SIGPOLL,
#endif
#ifdef SIGPWR
                                  SIGPWR,
#endif
#ifdef SIGSTKFLT
                                  SIGSTKFLT,
#endif
                                  // The crash signals: a fault re-executes its instruction and
                                  // meets the default action once the handler has returned.
                                  SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// What the handlers need of the signals they took over: a signal handler
// has no other way to reach it.
std::atomic<bool> installed{false};
struct sigaction previous[kSignalCount];

// A stack for the handlers, so that a stack overflow still restores the
// terminal and writes the outputs.
alignas(16) char handlerStack[64 * 1024];

Break BreakOf(int signal) {
  switch (signal) {
    case SIGINT: return Break::kInterrupt;
    case SIGTERM: return Break::kTerminate;
    case SIGHUP: return Break::kHangUp;
    default: return Break::kNone;
  }
}

// Ends the program by the signal with its default action, from a handler
// (after the exit actions) or at the very end.
void RaiseWithDefaultAction(int signal) {
  for (int i = 0; i < kSignalCount; ++i) {
    if (kEndingSignals[i] == signal) sigaction(signal, &previous[i], nullptr);
  }
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  // Delivered with the default action at once (or, for a fault, when its
  // instruction runs again after this returns).
  raise(signal);
}

size_t LengthOf(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// The ending notice with the signal's number, in one write to the standard
// error (whatever it is: it may take nothing). Async-signal-safe.
void WriteEndingNotice(int signal) {
  const EndingNotice notice = CurrentEndingNotice();
  if (notice.lead == nullptr) return;
  char line[256];
  size_t length = 0;
  auto append = [&line, &length](const char* text) {
    for (size_t i = 0, n = LengthOf(text); i < n && length < sizeof line - 1; ++i)
      line[length++] = text[i];
  };
  // On a terminal the cursor may stand after a prompt: a line of its own.
  // (tcgetattr tells a terminal, and may be called here; isatty may not.)
  termios modes{};
  if (tcgetattr(STDERR_FILENO, &modes) == 0) append("\r\n");
  append(notice.lead);
  char digits[4];
  int count = 0;
  for (int n = signal; n > 0 && count < 3; n /= 10)
    digits[count++] = static_cast<char>('0' + n % 10);
  while (count > 0 && length < sizeof line - 1) line[length++] = digits[--count];
  if (notice.tail != nullptr) append(notice.tail);
  line[length++] = '\n';
  ssize_t ignored = write(STDERR_FILENO, line, length);
  (void)ignored;
}

void OnEndingSignal(int signal) {
  const int savedErrno = errno;
  // During the scan the first break only stops the scan after its line.
  const Break kind = BreakOf(signal);
  if (kind != Break::kNone && RecordBreak(kind)) {
    errno = savedErrno;
    return;
  }
  RunExitActions();
  WriteEndingNotice(signal);
  RaiseWithDefaultAction(signal);
  errno = savedErrno;
}

// The signals that come from outside, of those the handlers take.
sigset_t OutsideSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) {
    if (signal != SIGSEGV && signal != SIGBUS && signal != SIGFPE && signal != SIGILL &&
        signal != SIGABRT)
      sigaddset(&set, signal);
  }
  return set;
}

void InstallAlternateStack() {
  stack_t stack{};
  stack.ss_sp = handlerStack;
  stack.ss_size = sizeof handlerStack;
  sigaltstack(&stack, nullptr);
}

}  // namespace

void EndByRecordedBreak() {
  int signal = 0;
  switch (RecordedBreak()) {
    case Break::kNone: return;
    case Break::kInterrupt: signal = SIGINT; break;
    case Break::kTerminate: signal = SIGTERM; break;
    case Break::kHangUp: signal = SIGHUP; break;
  }
  RunExitActions();
  RaiseWithDefaultAction(signal);
  _exit(128 + signal);  // only when the signal is blocked or ignored
}

void HoldEndingSignals() {
  const sigset_t held = OutsideSignals();
  sigprocmask(SIG_BLOCK, &held, nullptr);
}

void ReleaseEndingSignals() {
  const sigset_t held = OutsideSignals();
  sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

void InstallExitHandlers() {
  if (installed.exchange(true)) return;
  InstallAlternateStack();
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  // One ending at a time: another signal waits until the actions are done
  // and then meets its default action.
  sigemptyset(&action.sa_mask);
  for (int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
  // A recorded break returns to the scan, whose system calls go on.
  action.sa_flags = SA_ONSTACK | SA_RESTART;
  for (int i = 0; i < kSignalCount; ++i) {
    if (sigaction(kEndingSignals[i], nullptr, &previous[i]) != 0) continue;
    if (previous[i].sa_handler == SIG_IGN) continue;
    sigaction(kEndingSignals[i], &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace lstchk
