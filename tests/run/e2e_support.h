// What the end-to-end tests share: a board in a scratch directory, the
// line builders for its files, and runs of the built program that check
// every time that the listing came out untouched.
#ifndef LSTCHK_TESTS_RUN_E2E_SUPPORT_H
#define LSTCHK_TESTS_RUN_E2E_SUPPORT_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "run/program.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace lstchk::testing {

// Each line followed by CR LF.
inline std::string CrLf(std::initializer_list<std::string_view> lines) {
  std::string bytes;
  for (std::string_view line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

// A plain file entry: the name in 12 columns, the size right-aligned in 9,
// the rest from column 22.
inline std::string Entry(const std::string& name, const std::string& size,
                         const std::string& rest = "  07-04-94  A file of the board") {
  return name + std::string(12 - name.size(), ' ') + std::string(9 - size.size(), ' ') +
         size + rest;
}

// An entry with the equals sign in column 1: the size field has 8 columns.
inline std::string PrefixedEntry(const std::string& name, const std::string& size,
                                 const std::string& rest = "  07-04-94  A file of the board") {
  return "=" + name + std::string(12 - name.size(), ' ') + std::string(8 - size.size(), ' ') +
         size + rest;
}

// What the summary prints after its first line, for the three paths.
inline std::string SummaryText(const std::string& listing, const std::string& newListing,
                               const std::string& trash) {
  std::string text = CrLf({"Done!", trash + " contains a list of files not found.",
                           listing + " was not modified.", "",
                           newListing + " is your new FMS directory. Files not found were not",
                           "added to this list.", "", "Thanks for using LSTCHK.", ""});
  for (const char* line : kSignOffLines) text += std::string(line) + "\r\n";
  return text;
}

struct FileState {
  bool exists = false;
  std::string bytes;
  timespec mtime{};
};

inline FileState StateOf(const std::string& path) {
  FileState state;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return state;
  state.exists = true;
  state.bytes = ReadFile(path);
  state.mtime = st.st_mtim;
  return state;
}

// Runs the program with the whole input already waiting in a pipe, so that
// the first key poll is sure to see it. Otherwise as RunLstchk.
inline ProcessResult RunWithInputWaiting(const std::string& directory,
                                         const std::vector<std::string>& arguments,
                                         const std::string& input) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe failed";
  fcntl(in[1], F_SETFL, O_NONBLOCK);  // more than the pipe holds fails, never blocks
  if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    ADD_FAILURE() << "the input does not fit into the pipe";
  close(in[1]);
  std::vector<std::string> argvStore{LSTCHK_BINARY};
  argvStore.insert(argvStore.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(in[0], 0);
    dup2(out[1], 1);
    if (chdir(directory.c_str()) != 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  ProcessResult result;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.out.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// The program with its standard input held open, for a dialog answered one
// line at a time. Every wait is for output, never for a time.
struct Conversation {
  pid_t pid = -1;
  int in = -1;
  int out = -1;
  std::string shown;  // the standard output so far

  Conversation(const std::string& directory, const std::vector<std::string>& arguments) {
    int inPipe[2], outPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    std::vector<std::string> argvStore{LSTCHK_BINARY};
    argvStore.insert(argvStore.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
      setsid();
      dup2(inPipe[0], 0);
      dup2(outPipe[1], 1);
      if (chdir(directory.c_str()) != 0) _exit(127);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(inPipe[0]);
    close(outPipe[1]);
    in = inPipe[1];
    out = outPipe[0];
    signal(SIGPIPE, SIG_IGN);
  }
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;
  ~Conversation() { Finish(); }

  void Type(const std::string& bytes) {
    if (write(in, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      ADD_FAILURE() << "the program stopped reading";
  }
  // Reads until the output holds the text; false when the program ended
  // first.
  bool WaitFor(const std::string& text) {
    while (shown.find(text) == std::string::npos) {
      if (!ReadSome()) return false;
    }
    return true;
  }
  // Ends the input, reads the rest and gives the exit status.
  int Finish() {
    if (pid < 0) return -1;
    if (in >= 0) close(in);
    in = -1;
    while (ReadSome()) {
    }
    close(out);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  bool ReadSome() {
    char buffer[4096];
    ssize_t n;
    while ((n = read(out, buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    if (n <= 0) return false;
    shown.append(buffer, static_cast<size_t>(n));
    return true;
  }
};

// A board in a scratch directory. Its settings file names the download
// directories DL1\ and DL2\ (dl1 and dl2 on the disk, made by AddFile), the
// listing MASTER.FMS (stored as master.fms) and the new listing NEW.FMS.
struct Board {
  TempDir dir;
  std::string listingFile = "master.fms";  // the name on the disk

  explicit Board(bool withSettings = true) {
    if (withSettings) WriteSettings(StandardSettings());
  }

  static std::string StandardSettings() {
    return CrLf({"2", "DL1\\", "DL2\\", "MASTER.FMS", "NEW.FMS"});
  }
  std::string Path(const std::string& name = "") const { return dir.Path(name); }
  void Write(const std::string& name, const std::string& bytes) const {
    WriteFile(dir.Path(name), bytes);
  }
  void WriteSettings(const std::string& bytes) const { Write("LSTCHK.CNF", bytes); }
  void WriteListing(const std::string& bytes) const { Write(listingFile, bytes); }
  // A file of the given length in a download directory.
  void AddFile(const std::string& name, size_t length) const {
    Write(name, std::string(length, 'x'));
  }
  std::string Read(const std::string& name) const { return ReadFile(dir.Path(name)); }
  bool Exists(const std::string& name) const { return PathExists(dir.Path(name)); }

  enum class Input { Streamed, Waiting };

  // Runs the program in the board. Whatever the run does, the listing must
  // keep its bytes and its modification time (or stay absent).
  ProcessResult Run(const std::vector<std::string>& arguments = {},
                    const std::string& input = "", Input how = Input::Streamed) const {
    const FileState before = StateOf(dir.Path(listingFile));
    ProcessResult result = how == Input::Waiting
                               ? RunWithInputWaiting(dir.root, arguments, input)
                               : RunLstchk(dir.root, arguments, input);
    const FileState after = StateOf(dir.Path(listingFile));
    EXPECT_EQ(before.exists, after.exists) << "the listing appeared or vanished";
    EXPECT_EQ(before.bytes, after.bytes) << "the listing was changed";
    EXPECT_TRUE(before.mtime.tv_sec == after.mtime.tv_sec &&
                before.mtime.tv_nsec == after.mtime.tv_nsec)
        << "the listing's modification time changed";
    EXPECT_EQ(result.exitStatus, 0) << "signal " << result.signal;
    return result;
  }
};

}  // namespace lstchk::testing

#endif
