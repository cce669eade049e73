// Runs the built lstchk binary as an operator would from a script: in a
// given directory, with the standard input and output as pipes (or as
// descriptors the test gives) and no controlling terminal.
#ifndef LSTCHK_TESTS_SUPPORT_PROCESS_H
#define LSTCHK_TESTS_SUPPORT_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace lstchk::testing {

struct ProcessResult {
  int exitStatus = -1;  // the exit code, or -1 when a signal ended it
  int signal = 0;       // the signal that ended it, or 0
  long maxRssKb = 0;    // the child's peak resident size
  std::string out;      // everything written to the standard output pipe
  std::string err;      // everything written to the standard error pipe
};

// As a standard stream of RunOptions: the child starts with it closed.
constexpr int kClosedStream = -2;

struct RunOptions {
  std::string directory;
  std::vector<std::string> arguments;
  // Windows only: more words after the arguments, given as UTF-16, for
  // characters that no code page 437 byte of an argument stands for.
  std::vector<std::wstring> wideArguments;
  // Fed to the standard input pipe, which is then closed.
  std::string input;
  // The whole input is in the pipe before the program starts, so that its
  // first look at the input is sure to see it. It must fit in the pipe.
  bool inputWaiting = false;
  // Descriptors the child gets as its standard streams; -1 makes a pipe,
  // kClosedStream leaves it closed. The caller keeps and closes its own
  // descriptors.
  int stdinFd = -1;
  int stdoutFd = -1;
  int stderrFd = -1;
  // Called about every millisecond while the program runs.
  std::function<void(pid_t)> whileRunning;
  // POSIX only: the program run in place of LSTCHK_BINARY when not empty,
  // and NAME=VALUE words added to its environment.
  std::string program;
  std::vector<std::string> environment;
  // A run still going after this long is killed, so that a hang fails the
  // test instead of stalling it; zero waits for ever.
  std::chrono::milliseconds hangGuard{0};
};

// A started program. in, out and err are the test's ends of the pipes, -1
// for a stream the options supplied (or an input already closed).
struct Child {
  pid_t pid = -1;
  int in = -1;
  int out = -1;
  int err = -1;
};

// A started program and its own pipes are POSIX-only: on Windows the
// program runs through RunLstchk, whose whileRunning is not called there.

// Starts LSTCHK_BINARY with the options' arguments in their directory, in
// a new session, so it has no controlling terminal. SIGPIPE is ignored in
// the test from then on and has its default action in the child.
Child StartLstchk(const RunOptions& options);

// Feeds what is left of the input, collects the output pipes until they
// close and waits for the child, honouring whileRunning and hangGuard.
// Closes the child's pipes.
ProcessResult FinishLstchk(Child& child, const RunOptions& options);

// StartLstchk, then FinishLstchk.
ProcessResult RunLstchk(const RunOptions& options);

// Runs LSTCHK_BINARY with the arguments in the directory, feeding the
// bytes to its standard input and then closing it.
ProcessResult RunLstchk(const std::string& directory, const std::vector<std::string>& arguments,
                        const std::string& input = "");

}  // namespace lstchk::testing

#endif
