#include "screen/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "host/exit_actions.h"
#include "host/write_all_posix.h"
#include "screen/keys.h"

namespace lstchk {

namespace {

constexpr int kMostKeysRead = 64;

// Colours back to the terminal's own, autowrap on, cursor shown; without
// colours the colour reset is left out, as no colour code is ever sent.
constexpr char kResetBytes[] = "\x1b[0m\x1b[?7h\x1b[?25h";
constexpr size_t kResetLength = sizeof kResetBytes - 1;
constexpr size_t kColourResetLength = sizeof "\x1b[0m" - 1;

const char* ResetBytes(bool colour) {
  return colour ? kResetBytes : kResetBytes + kColourResetLength;
}
size_t ResetLength(bool colour) {
  return colour ? kResetLength : kResetLength - kColourResetLength;
}

// What the signal handlers need to hand the terminal back and take it
// again: signal-handler state (host/exit_actions.h).
struct SavedTerminal {
  volatile sig_atomic_t attached = 0;  // between AttachTerminal and ReleaseTerminal
  volatile sig_atomic_t active = 0;    // the terminal has the program's modes
  int fd = -1;
  bool colour = true;
  termios modes{};
  termios programModes{};  // set again when a stopped program goes on
  struct sigaction previousWinch {};
  struct sigaction previousStop {};
  struct sigaction previousContinue {};
  bool stopInstalled = false;
  volatile sig_atomic_t lastRow = 25;  // the terminal's last row, where a stop leaves the cursor
};
SavedTerminal saved;
// The size is to be read again and the whole screen redrawn (a resize, or
// the program going on after a stop).
volatile sig_atomic_t resized = 0;

bool InForeground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

// One write that never waits (the terminal's descriptor does not block):
// with the terminal's output stopped (Ctrl-S) the bytes are dropped, so
// that a handler never hangs on them. Async-signal-safe.
void WriteNowOrDrop(const char* bytes, size_t length) {
  ssize_t ignored = write(saved.fd, bytes, length);
  (void)ignored;
}

// The terminal's exit action, and the hand-over when stopped.
// Async-signal-safe: tcsetattr and write only.
void RestoreModes() {
  if (!saved.active) return;
  saved.active = 0;
  tcsetattr(saved.fd, TCSANOW, &saved.modes);
  WriteNowOrDrop(ResetBytes(saved.colour), ResetLength(saved.colour));
}

// Before a stop the cursor goes to the start of the last row, so that the
// shell's report and prompt come below the screen; the modes and colours
// are the shell's. Async-signal-safe.
void HandOverForStop() {
  if (!saved.active) return;
  char move[16] = "\x1b[";
  size_t length = 2;
  char digits[8];
  int count = 0;
  for (int row = saved.lastRow > 0 ? saved.lastRow : 1; row > 0 && count < 6; row /= 10)
    digits[count++] = static_cast<char>('0' + row % 10);
  while (count > 0) move[length++] = digits[--count];
  move[length++] = ';';
  move[length++] = '1';
  move[length++] = 'H';
  WriteNowOrDrop(move, length);
  RestoreModes();
}

// Takes the program's modes again and has the whole screen redrawn, once
// the program is the terminal's foreground. Async-signal-safe.
void TakeModesAgain() {
  if (saved.attached && InForeground(saved.fd)) {
    tcsetattr(saved.fd, TCSANOW, &saved.programModes);
    saved.active = 1;
    resized = 1;
  }
}

void OnResize(int) { resized = 1; }

// Ctrl-Z: the shell gets its modes back while the program is stopped.
// Without job control (a session of its own, as under tmux or ssh -t) the
// system drops the stop and the raise returns at once: the program takes
// its modes again either way.
void OnStop(int signal) {
  const int savedErrno = errno;
  HandOverForStop();
  struct sigaction ours {};
  sigaction(signal, &saved.previousStop, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);  // stops here until SIGCONT
  sigaction(signal, &ours, nullptr);
  TakeModesAgain();
  errno = savedErrno;
}

// Going on after a stop of any kind (Ctrl-Z, SIGSTOP or SIGTTIN from
// anywhere, after which the shell may have set its own modes): the program
// takes its modes again and redraws everything, but only once it is the
// terminal's foreground; a job resumed in the background waits for the
// SIGCONT that brings it back.
void OnContinue(int) {
  const int savedErrno = errno;
  TakeModesAgain();
  errno = savedErrno;
}

// The terminal's handlers interrupt no system call for good (SA_RESTART)
// and hold no other signal back. The handler replaced goes to *previous
// when it is given; true when the handler is set.
bool SetHandler(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(signal, &action, previous) == 0;
}

void InstallHandlers() {
  // The signals that end the program hand the terminal back through the
  // exit actions, after the outputs are written.
  InstallExitHandlers();
  SetExitAction(kExitTerminal, RestoreModes);
  SetHandler(SIGWINCH, OnResize, &saved.previousWinch);
  if (sigaction(SIGTSTP, nullptr, &saved.previousStop) == 0 &&
      saved.previousStop.sa_handler != SIG_IGN)
    saved.stopInstalled = SetHandler(SIGTSTP, OnStop, nullptr);
  SetHandler(SIGCONT, OnContinue, &saved.previousContinue);
}

void RemoveHandlers() {
  SetExitAction(kExitTerminal, nullptr);
  sigaction(SIGWINCH, &saved.previousWinch, nullptr);
  sigaction(SIGCONT, &saved.previousContinue, nullptr);
  if (saved.stopInstalled) sigaction(SIGTSTP, &saved.previousStop, nullptr);
  saved.stopInstalled = false;
}

}  // namespace

bool AttachTerminal(Terminal& terminal, int inFd, const TerminalEnvironment& env) {
  if (terminal.fd >= 0) return true;
  if (!env.cursorTerm) return false;
  // Its own open of the terminal, which never blocks: reads never wait
  // anyway, and a write that would wait is waited for with poll outside
  // the handlers and dropped in them.
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  termios modes{};
  // A program in the background leaves the terminal to the foreground.
  if (tcgetattr(fd, &modes) != 0 || tcgetpgrp(fd) != getpgrp()) {
    close(fd);
    return false;
  }
  terminal.fd = fd;
  terminal.attached = true;
  terminal.colour = env.colours;
  terminal.keyboardIsInput = IsAttachedTerminal(terminal, inFd);

  saved.fd = fd;
  saved.colour = terminal.colour;
  saved.modes = modes;

  // The signal keys stay on: Ctrl-C is the break, Ctrl-Z stops the
  // program, Ctrl-\ quits it, during the scan as at a prompt.
  termios raw = modes;
  raw.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
  // A signal key keeps what is on its way to the screen: after a break
  // during the scan the screen must still be what the renderer sent.
  raw.c_lflag |= NOFLSH;
  if (terminal.keyboardIsInput) {
    // Ctrl-S, Ctrl-Q and the like become keys; CR stays CR.
    raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON);
  }
  // Reads never wait; ReadLine waits with poll.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  saved.programModes = raw;
  saved.attached = 1;
  saved.active = 1;
  InstallHandlers();
  tcsetattr(fd, TCSANOW, &raw);
  UpdateTerminalSize(terminal, true);
  return true;
}

bool IsAttachedTerminal(const Terminal& terminal, int fd) {
  // The terminal's session can be asked only through the controlling
  // terminal itself; /dev/tty has a device number of its own.
  return terminal.fd >= 0 && fd >= 0 && isatty(fd) && tcgetsid(fd) == getsid(0);
}

void ReleaseTerminal(Terminal& terminal) {
  if (terminal.fd < 0) return;
  if (saved.fd == terminal.fd) {
    saved.attached = 0;
    // In the background the modes are the shell's, and setting them would
    // stop the program (SIGTTOU).
    // A terminal that took no more bytes (its output stopped after a
    // break) is not waited for: its modes come back at once.
    if (saved.active && InForeground(terminal.fd)) {
      tcsetattr(terminal.fd, terminal.failed ? TCSANOW : TCSADRAIN, &saved.modes);
      const std::string reset(ResetBytes(terminal.colour), ResetLength(terminal.colour));
      if (!terminal.failed) SendToTerminal(terminal, reset);
    }
    saved.active = 0;
    RemoveHandlers();
    saved.fd = -1;
  }
  close(terminal.fd);
  terminal.fd = -1;
  terminal.attached = false;
}

void BreakProgram(Terminal& terminal) {
  // The same ways out as a SIGINT from outside: outputs written, then the
  // terminal handed back.
  RunExitActions();
  ReleaseTerminal(terminal);
  signal(SIGINT, SIG_DFL);
  raise(SIGINT);
  _exit(130);  // only when SIGINT is blocked
}

bool UpdateTerminalSize(Terminal& terminal, bool force) {
  if (!force && !resized) return false;
  resized = 0;
  winsize size{};
  if (ioctl(terminal.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    terminal.width = size.ws_col;
    terminal.height = size.ws_row;
    saved.lastRow = size.ws_row;
  }
  return true;
}

namespace {

// How long a terminal may take no byte once a break is recorded: the
// program is ending, and a terminal whose output is stopped must not hold
// it; a slow one that takes bytes within it still shows the summary.
constexpr timespec kGraceAfterBreak{0, 500'000'000};

// A slow terminal, or its output stopped (Ctrl-S, tcflow): the program
// waits with it, until a break is recorded (the break key, SIGTERM and
// SIGHUP during the scan), which ends the wait at once. The screen's bytes
// are then dropped; the outputs and the summary are as after Esc. The
// breaks are let in only inside ppoll, so none comes between the look and
// the wait. The handlers never wait.
bool WaitForRoom(int fd) {
  sigset_t breaks, previous;
  sigemptyset(&breaks);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&breaks, signal);
  sigprocmask(SIG_BLOCK, &breaks, &previous);
  pollfd p{fd, POLLOUT, 0};
  int n = 0;
  if (RecordedBreak() != Break::kNone) {
    n = ppoll(&p, 1, &kGraceAfterBreak, &previous);
  } else if ((n = ppoll(&p, 1, nullptr, &previous)) < 0 && errno == EINTR) {
    // Any other signal (a resize) has the write tried again.
    n = RecordedBreak() == Break::kNone ? 1 : 0;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return n > 0;
}

}  // namespace

void SendToTerminal(Terminal& terminal, const std::string& bytes) {
  if (terminal.failed) return;
  size_t written = 0;
  if (WriteAll(terminal.fd, bytes.data(), bytes.size(), WaitForRoom, &written) != 0)
    terminal.failed = true;
  terminal.bytesSent += written;
}

namespace {

// Up to size bytes that are waiting; 0 when none.
int ReadTerminalBytes(Terminal& terminal, char* buffer, int size) {
  for (;;) {
    const ssize_t n = read(terminal.fd, buffer, static_cast<size_t>(size));
    if (n >= 0) return static_cast<int>(n);
    if (errno != EINTR) return 0;
  }
}

}  // namespace

int ReadTerminalKeys(Terminal& terminal, uint16_t* keys, int room) {
  // A key is at least one byte: this many bytes give room keys at most.
  char bytes[kMostKeysRead];
  const int n = ReadTerminalBytes(terminal, bytes, std::min(room, kMostKeysRead));
  return ParseKeys(bytes, n, keys, room);
}

bool WaitForTerminalInput(Terminal& terminal) {
  pollfd p{terminal.fd, POLLIN, 0};
  for (;;) {
    const int r = poll(&p, 1, -1);
    if (r < 0 && errno == EINTR) return true;  // a resize: let the caller redraw
    if (r < 0) return false;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    if (p.revents & POLLIN) return true;
  }
}

}  // namespace lstchk
