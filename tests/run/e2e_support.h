// What the end-to-end tests share: a board in a scratch directory, the
// line builders for its files, and runs of the built program that check
// every time that the listing came out untouched.
#ifndef LSTCHK_TESTS_RUN_E2E_SUPPORT_H
#define LSTCHK_TESTS_RUN_E2E_SUPPORT_H

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
  return name + std::string(12 - name.size(), ' ') + std::string(9 - size.size(), ' ') + size +
         rest;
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
  std::string text =
      CrLf({"Done!", trash + " contains a list of files not found.", listing + " was not modified.",
            "", newListing + " is your new FMS directory. Files not found were not",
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
  if (S_ISREG(st.st_mode)) state.bytes = ReadFile(path);  // a FIFO would wait, a device never end
  state.mtime = st.st_mtim;
  return state;
}

// Whether the listing at the path still has the bytes and the modification
// time it had (or is still absent).
inline ::testing::AssertionResult ListingKeptAt(const std::string& path, const FileState& before) {
  const FileState after = StateOf(path);
  if (after.exists != before.exists)
    return ::testing::AssertionFailure() << "the listing appeared or vanished";
  if (after.bytes != before.bytes)
    return ::testing::AssertionFailure() << "the listing was changed";
  if (after.mtime.tv_sec != before.mtime.tv_sec || after.mtime.tv_nsec != before.mtime.tv_nsec)
    return ::testing::AssertionFailure() << "the listing's modification time changed";
  return ::testing::AssertionSuccess();
}

// While it lives, files are limited to the given size for the programs
// started meanwhile, which inherit the limit (and start with SIGXFSZ in its
// default action, which would end them). The test itself ignores SIGXFSZ.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = bytes;
    previous = signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
  }
  rlimit saved{};
  sighandler_t previous = SIG_DFL;
};

// The program with its standard input held open, for a dialog answered one
// line at a time. Every wait is for output, never for a time.
struct Conversation {
  Child child;
  std::string shown;  // the standard output so far
  int signal = 0;     // after Finish: the signal that ended the program, or 0

  Conversation(const std::string& directory, const std::vector<std::string>& arguments) {
    RunOptions options;
    options.directory = directory;
    options.arguments = arguments;
    options.stderrFd = STDERR_FILENO;  // the test's own: nobody reads a pipe of it here
    child = StartLstchk(options);
  }
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;
  ~Conversation() { Finish(); }

  void Type(const std::string& bytes) {
    if (write(child.in, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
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
    if (child.pid < 0) return -1;
    ProcessResult rest = FinishLstchk(child, RunOptions{});
    shown += rest.out;
    signal = rest.signal;
    return rest.exitStatus;
  }

 private:
  bool ReadSome() {
    char buffer[4096];
    ssize_t n;
    while ((n = read(child.out, buffer, sizeof buffer)) < 0 && errno == EINTR) {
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
  // keep its bytes and its modification time (or stay absent). Waiting
  // input is all in the pipe before the program starts, so that the first
  // key poll is sure to see it.
  // The run must end with exit status 0: the whole listing was checked.
  ProcessResult Run(const std::vector<std::string>& arguments = {}, const std::string& input = "",
                    Input how = Input::Streamed) const {
    return RunEnding(0, arguments, input, how);
  }
  // The same for a run that must end with the given exit status.
  ProcessResult RunEnding(int status, const std::vector<std::string>& arguments = {},
                          const std::string& input = "", Input how = Input::Streamed) const {
    const FileState before = StateOf(dir.Path(listingFile));
    const FileState settingsBefore = StateOf(dir.Path("LSTCHK.CNF"));
    RunOptions options;
    options.directory = dir.root;
    options.arguments = arguments;
    options.input = input;
    options.inputWaiting = how == Input::Waiting;
    ProcessResult result = RunLstchk(options);
    EXPECT_TRUE(ListingKept(before));
    if (settingsBefore.exists) {
      EXPECT_TRUE(ListingKeptAt(dir.Path("LSTCHK.CNF"), settingsBefore)) << "LSTCHK.CNF";
    }
    EXPECT_EQ(result.exitStatus, status) << "signal " << result.signal;
    return result;
  }
  // For the runs made otherwise than by Run.
  ::testing::AssertionResult ListingKept(const FileState& before) const {
    return ListingKeptAt(dir.Path(listingFile), before);
  }
};

}  // namespace lstchk::testing

#endif
