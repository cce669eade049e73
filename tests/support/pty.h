// Runs a piece of the test program in a child process whose controlling
// terminal is a fresh pseudo-terminal, types keys into it and collects
// what it sends to the terminal.
#ifndef LSTCHK_TESTS_SUPPORT_PTY_H
#define LSTCHK_TESTS_SUPPORT_PTY_H

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

namespace lstchk::testing {

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  bool inputIsTerminal = true;     // else the standard input is a pipe
  bool outputIsTerminal = true;    // else the standard output is a pipe
  const char* locale = "C.UTF-8";  // LC_ALL in the child
  // Set in the child after TERM=xterm: "NAME=value" sets, "NAME" unsets.
  std::vector<std::string> environment;
};

// Closes its descriptors when it goes away.
struct PtyChild {
  PtyChild() = default;
  PtyChild(PtyChild&& other) noexcept;
  PtyChild& operator=(PtyChild&&) = delete;
  ~PtyChild();
  pid_t pid = -1;
  int master = -1;
  int slave = -1;          // kept open so the terminal's modes outlive the child
  int report = -1;         // what the child writes to its report descriptor
  int control = -1;        // what the child reads from its control descriptor
  int input = -1;          // the child's standard input, when it is a pipe
  int output = -1;         // the child's standard output, when it is a pipe
  termios modesAtStart{};  // the terminal's modes before the child could change them
  std::string screen;      // every byte the child sent to the terminal
  std::string stdoutBytes;
};

// The body runs in the child, which then ends with _exit(0). It may write
// lines to `report` and read from `control`.
using PtyBody = std::function<void(int report, int control)>;

PtyChild StartInPty(const PtyBody& body, const PtyOptions& options = {});
// Runs `sh -c command` in the directory on the terminal, with LSTCHK in
// its environment naming the built program; the shell and what it starts
// are the terminal's foreground.
PtyChild StartShellInPty(const std::string& directory, const std::string& command,
                         const PtyOptions& options = {});
// Types the bytes on the terminal's keyboard.
void TypeKeys(PtyChild& child, const std::string& bytes);
// Sends the bytes to the child's control descriptor.
void SendControl(PtyChild& child, const std::string& bytes);
// The next line the child reports (without its '\n'); empty after 20 s or
// when the child has closed its report descriptor.
std::string ReadReportLine(PtyChild& child);
// Collects terminal output until it ends with `suffix` (at most 20 s).
bool CollectUntil(PtyChild& child, const std::string& suffix);
// Collects terminal output until what came from byte `from` on holds
// `text` (at most 20 s).
bool CollectUntilHolds(PtyChild& child, const std::string& text, size_t from = 0);
// Collects terminal output until the terminal is in non-canonical mode, as
// the program sets it (at most 20 s).
bool CollectUntilNonCanonical(PtyChild& child);
// Collects what the child has sent to the terminal so far, without waiting
// (all of it when the child is stopped).
void CollectWaiting(PtyChild& child);
// The terminal's modes as they are now.
termios TerminalModes(const PtyChild& child);
// Waits for the child (killing it after 20 s) and collects what is left of
// its output, on the terminal and in a standard output pipe. Returns the
// wait status. The terminal stays open, so its modes can still be read.
int FinishChild(PtyChild& child);

}  // namespace lstchk::testing

#endif
