// The ways out by a signal: the exit actions run in slot order, once, and
// the program then ends by the signal itself.
#include "host/exit_actions.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace lstchk {
namespace {

int reportFd = -1;

void Say(const char* text) {
  ssize_t ignored = write(reportFd, text, 1);
  (void)ignored;
}
void Outputs() { Say("o"); }
void SettingsFile() { Say("s"); }
void TerminalBack() { Say("t"); }

struct Ending {
  int signal = 0;  // 0: the child exited with status
  int status = 0;
  std::string said;
};

// Runs body in a child with the handlers installed and the three actions
// set; tells how the child ended and what the actions said, in order.
template <typename Body>
Ending InChild(Body body, void (*beforeInstalling)() = nullptr) {
  int pipeFds[2];
  EXPECT_EQ(pipe(pipeFds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    reportFd = pipeFds[1];
    if (beforeInstalling != nullptr) beforeInstalling();
    InstallExitHandlers();
    SetExitAction(kExitTerminal, TerminalBack);
    SetExitAction(kExitOutputs, Outputs);
    SetExitAction(kExitSettingsFile, SettingsFile);
    body();
    _exit(0);
  }
  close(pipeFds[1]);
  Ending ending;
  char c;
  while (read(pipeFds[0], &c, 1) == 1) ending.said += c;
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  if (WIFEXITED(status)) ending.status = WEXITSTATUS(status);
  return ending;
}

TEST(ExitActionsTest, EachEndingSignalRunsTheActionsInSlotOrderThenEndsByItself) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU}) {
    SCOPED_TRACE(strsignal(signal));
    const Ending ending = InChild([signal] { raise(signal); });
    EXPECT_EQ(ending.said, "ost");
    EXPECT_EQ(ending.signal, signal);
  }
}

TEST(ExitActionsTest, AnEmptiedSlotIsSkippedAndActionsRunOnce) {
  const Ending ending = InChild([] {
    SetExitAction(kExitSettingsFile, nullptr);
    RunExitActions();  // as the break does before it raises SIGINT
    raise(SIGTERM);
  });
  EXPECT_EQ(ending.said, "ot");
  EXPECT_EQ(ending.signal, SIGTERM);
}

TEST(ExitActionsTest, ACrashStillRunsTheActions) {
  const Ending ending = InChild([] { abort(); });
  EXPECT_EQ(ending.said, "ost");
  EXPECT_EQ(ending.signal, SIGABRT);
}

TEST(ExitActionsTest, ASignalIgnoredAtStartStaysIgnored) {
  // As nohup starts a program.
  const Ending ending = InChild([] { raise(SIGHUP); }, [] { signal(SIGHUP, SIG_IGN); });
  EXPECT_EQ(ending.said, "");
  EXPECT_EQ(ending.status, 0);
}

TEST(ExitActionsTest, AFileSizeLimitIsAFailedWriteNotTheEnd) {
  char path[] = "/tmp/lstchk-xfsz-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const Ending ending = InChild([fd] {
    rlimit limit{4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    const ssize_t n = write(fd, "12345678", 8);
    const ssize_t more = write(fd, "9", 1);
    _exit(n == 4 && more < 0 && errno == EFBIG ? 7 : 8);
  });
  close(fd);
  unlink(path);
  EXPECT_EQ(ending.signal, 0);
  EXPECT_EQ(ending.status, 7);
  EXPECT_EQ(ending.said, "");
}

}  // namespace
}  // namespace lstchk
