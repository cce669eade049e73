/*
 * Starts a program with fork and exec and follows it through two pipes, one for its standard
 * output and one for the errno of a failed start. RunLstchk forks; the child goes into Become,
 * while the parent reads the output to its end in Follow, then the report, and then collects the
 * exit status. The report pipe closes by itself when exec succeeds, so an empty report means the
 * program started.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "replace/lstchk_child.h"

namespace lstchk::replace {

namespace {

constexpr char kCountsStart[] = "Entries checked: ";
constexpr size_t kLongestKeptLine = 4096;

// write may take only part of the bytes, so the rest is offered again.
bool PassOn(const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// In the child: the standard streams set up, then the program; on a
// failure to start it, its errno goes back through `report`.
[[noreturn]] void Become(const std::string& program, const std::vector<std::string>& args,
                         int output, int report) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // An ignored signal stays ignored across exec, so the parent's SIG_IGN has to be undone here.
  signal(SIGPIPE, SIG_DFL);
  int input = open("/dev/null", O_RDONLY);
  // The copies dup2 makes do not carry the close-on-exec flag of the pipe, so they last into the
  // program.
  if (input >= 0 && dup2(input, STDIN_FILENO) >= 0 && dup2(output, STDOUT_FILENO) >= 0) {
    if (program.find('/') == std::string::npos) execvp(argv[0], argv.data());
    else execv(argv[0], argv.data());
  }
  // Reached only on failure, and saved before write can change errno.
  const int error = errno;
  ssize_t ignored = write(report, &error, sizeof error);
  (void)ignored;
  // _exit leaves alone the stdio buffers inherited from the parent, which exit would write a
  // second time.
  _exit(127);
}

// Passes the child's output on and keeps its counts lines, until it ends.
void Follow(int output, LstchkOutcome& outcome) {
  std::string line;
  bool lineTooLong = false;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(output, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // After a failed write the reading goes on, so that the child does not block on a full pipe
    // and its counts lines are still kept.
    if (!outcome.outputFailed && !PassOn(buffer, static_cast<size_t>(n)))
      outcome.outputFailed = true;
    // A line may span several reads, so `line` lives outside the loop. Text after the last newline
    // is not kept as a line.
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n') {
        if (!lineTooLong && line.rfind(kCountsStart, 0) == 0) outcome.countsLines.push_back(line);
        line.clear();
        lineTooLong = false;
      } else if (line.size() < kLongestKeptLine) {
        line += buffer[i];
      } else {
        lineTooLong = true;
      }
    }
  }
}

}  // namespace

void OpenClosedStandardStreams() {
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open takes the lowest free descriptor: this one.
    if (open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) _exit(2);
  }
}

std::string LstchkProgram() {
  // An empty LSTCHK counts as not set.
  if (const char* named = std::getenv("LSTCHK"); named != nullptr && *named != '\0') return named;
  char self[4096];
  // readlink adds no terminating NUL, so the length it returns delimits the path.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string beside(self, static_cast<size_t>(n));
    beside.erase(beside.rfind('/') + 1);
    beside += "lstchk";
    if (access(beside.c_str(), X_OK) == 0) return beside;
  }
  return "lstchk";
}

LstchkOutcome RunLstchk(const std::string& program, const std::vector<std::string>& args) {
  LstchkOutcome outcome;
  int output[2], report[2];
  if (pipe2(output, O_CLOEXEC) != 0) {
    outcome.why = std::strerror(errno);
    return outcome;
  }
  if (pipe2(report, O_CLOEXEC) != 0) {
    outcome.why = std::strerror(errno);
    close(output[0]);
    close(output[1]);
    return outcome;
  }
  // A closed standard output of ours is told, not a signal that ends us.
  signal(SIGPIPE, SIG_IGN);
  const pid_t pid = fork();
  if (pid == 0) Become(program, args, output[1], report[1]);
  // The parent's write ends must be closed before the reads: while one is open, read waits instead
  // of reporting the end.
  close(output[1]);
  close(report[1]);
  if (pid < 0) {
    outcome.why = std::strerror(errno);
  } else {
    Follow(output[0], outcome);
    int error = 0;
    ssize_t got;
    do got = read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    int status = 0;
    // Only after the output has been read to its end, since a child blocked on a full pipe would
    // not exit.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.started = got != static_cast<ssize_t>(sizeof error);
    if (!outcome.started) outcome.why = std::strerror(error);
    // Signal 9 gives 137, the number a shell would report. After a failed start this is the 127
    // from Become.
    outcome.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }
  close(output[0]);
  close(report[0]);
  return outcome;
}

}  // namespace lstchk::replace
