// Faults from outside that need the POSIX host to stage, end to end with
// the built program: full disks, FIFOs, devices and links where files are
// named, permission bits, closed standard streams, files and directories
// that change under a running scan, names sent to a terminal, and signals.
// Whatever happens, the listing is left as it was.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "run/e2e_posix_support.h"
#include "run/faults_support.h"
#include "run/terminal_support.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace lstchk::testing {

std::string AccessDeniedWords() { return "Permission denied"; }
std::string NoSuchDirectoryWords() { return "No such file or directory"; }

namespace {

namespace fs = std::filesystem;

// Large enough that a scan is still running long after its first line is
// written, so that a change made then lands in the middle of it.
constexpr int kLongListingLines = 200000;

std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

off_t SizeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Runs the program in the directory with the standard input on /dev/null
// and the standard output and error in a file (or on outputFd), calling
// whileRunning about every millisecond until it ends. A run that has not
// ended after two minutes is killed, so that a hang fails the test instead
// of stalling it.
ProcessResult Spawn(const std::string& directory, const std::vector<std::string>& arguments,
                    const std::function<void(pid_t)>& whileRunning = {}, int outputFd = -1) {
  TempDir streams;
  const std::string outPath = streams.Path("stdout");
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = outputFd >= 0
                      ? outputFd
                      : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) {
    ADD_FAILURE() << "cannot open the standard streams";
    return {};
  }
  RunOptions options;
  options.directory = directory;
  options.arguments = arguments;
  options.stdinFd = in;
  options.stdoutFd = options.stderrFd = out;
  options.whileRunning = whileRunning;
  options.hangGuard = std::chrono::minutes(2);
  ProcessResult outcome = RunLstchk(options);
  close(in);
  if (out != outputFd) close(out);
  outcome.out = ReadFile(outPath);
  return outcome;
}

// Calls the action once, the first time the file has any bytes.
std::function<void(pid_t)> OnceWritten(const std::string& path,
                                       const std::function<void(pid_t)>& action) {
  return [path, action, done = false](pid_t pid) mutable {
    if (!done && SizeOf(path) > 0) {
      done = true;
      action(pid);
    }
  };
}

struct PtyOutcome {
  int exitStatus = -1;
  int signal = 0;
  std::string terminal;  // every byte the program sent to the terminal
  bool modesRestored = false;
};

// The modes a fresh pseudo-terminal starts with, which a run must leave.
termios FreshTerminalModes() {
  termios modes{};
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &modes);
    close(master);
    close(slave);
  }
  return modes;
}

// Runs the program on a pseudo-terminal of 80 by 25, collecting what it
// sends; the hook sees that so far and may type (write to the master) or
// signal the child. A run still going after a minute is killed.
PtyOutcome RunInPty(const std::string& directory, const std::vector<std::string>& arguments,
                    const std::function<void(pid_t, const std::string&, int)>& hook = {},
                    const PtyOptions& options = {}) {
  const termios fresh = FreshTerminalModes();
  PtyChild child = StartProgramInPty(directory, arguments, options);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (;;) {
    pollfd fd{child.master, POLLIN, 0};
    poll(&fd, 1, 2);
    char buffer[65536];
    ssize_t n;
    while ((n = read(child.master, buffer, sizeof buffer)) > 0)
      child.screen.append(buffer, static_cast<size_t>(n));
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != 0)
      break;
    if (std::chrono::steady_clock::now() > deadline) kill(child.pid, SIGKILL);
    if (hook) hook(child.pid, child.screen, child.master);
  }
  PtyOutcome outcome;
  const int status = FinishChild(child);
  const termios after = TerminalModes(child);
  outcome.modesRestored = after.c_lflag == fresh.c_lflag && after.c_iflag == fresh.c_iflag &&
                          after.c_oflag == fresh.c_oflag && after.c_cc[VMIN] == fresh.c_cc[VMIN] &&
                          after.c_cc[VTIME] == fresh.c_cc[VTIME];
  outcome.terminal = child.screen;
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

// --- A full disk --------------------------------------------------------

struct FullDiskCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string listing;
  bool warned;  // whether the summary must end with the /dev/full warning
};
void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, SummaryEndsWithTheWarning) {
  const FullDiskCase& c = GetParam();
  Board board;
  Prepare(board, c.listing);

  ProcessResult result = board.RunEnding(c.warned ? 1 : 0, c.arguments);

  EXPECT_NE(result.out.find("Done!"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Thanks for using LSTCHK."), std::string::npos);
  const std::string warning = "WARNING: writing /dev/full failed; the file is incomplete.";
  size_t at = result.out.find(warning);
  if (c.warned) {
    ASSERT_NE(at, std::string::npos) << result.out;
    EXPECT_EQ(result.out.find_first_not_of("\r\n", at + warning.size()), std::string::npos)
        << "the warning is the summary's last line";
    EXPECT_EQ(result.out.find("WARNING"), at) << "one warning only";
  } else {
    EXPECT_EQ(result.out.find("WARNING"), std::string::npos) << result.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, FullDisk,
                         ::testing::Values(FullDiskCase{"NewListing",
                                                        {"MASTER.FMS", "/dev/full"},
                                                        Repeated(ListedEntry("FOUND.ZIP"), 3),
                                                        true},
                                           FullDiskCase{"Trash",
                                                        {"MASTER.FMS", "NEW.FMS", "/dev/full"},
                                                        Repeated(ListedEntry("FOUND.ZIP"), 1) +
                                                            Repeated(ListedEntry("MISSING.ZIP"), 1),
                                                        true},
                                           FullDiskCase{"TrashNeverWritten",
                                                        {"MASTER.FMS", "NEW.FMS", "/dev/full"},
                                                        Repeated(ListedEntry("FOUND.ZIP"), 2),
                                                        false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Faults, FullTrashLeavesTheNewListingWhole) {
  Board board;
  Prepare(board,
          CrLf({ListedEntry("FOUND.ZIP"), ListedEntry("MISSING.ZIP"), ListedEntry("FOUND.ZIP")}));

  board.RunEnding(1, {"MASTER.FMS", "NEW.FMS", "/dev/full"});

  EXPECT_EQ(board.Read("NEW.FMS"), CrLf({FoundEntry(), FoundEntry()}));
}

// The standard output is only for the operator: when it fails, on a full
// disk or a pipe nobody reads, the run still completes its files, and its
// status says that the summary was lost.
TEST(Faults, FailingStandardOutputChangesNothingButTheStatus) {
  for (const char* output : {"/dev/full", "closed pipe"}) {
    SCOPED_TRACE(output);
    Board board;
    Prepare(board, CrLf({ListedEntry("FOUND.ZIP"), ListedEntry("MISSING.ZIP")}));
    const FileState before = StateOf(board.Path(board.listingFile));
    int fds[2] = {-1, -1};
    if (std::string(output) == "/dev/full") {
      fds[1] = open("/dev/full", O_WRONLY);
    } else {
      ASSERT_EQ(pipe(fds), 0);
      close(fds[0]);  // nobody reads: writes fail with EPIPE
    }
    ASSERT_GE(fds[1], 0);
    ProcessResult outcome = Spawn(board.Path(), {}, {}, fds[1]);
    close(fds[1]);
    EXPECT_EQ(outcome.exitStatus, 1) << "signal " << outcome.signal;
    EXPECT_EQ(board.Read("NEW.FMS"), CrLf({FoundEntry()}));
    EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({ListedEntry("MISSING.ZIP")}));
    EXPECT_TRUE(board.ListingKept(before));
  }
}

// --- Names that are no regular file, and files that refuse --------------

// Names that match something other than a regular file. Opening a FIFO
// would wait for a writer or a reader, so these run with the hang guard.
struct SpecialFileCase {
  const char* name;
  std::function<void(const Board&)> setup;
  std::vector<std::string> arguments;
  std::string message;  // a line the output must hold
  std::string trash;    // what NOTFOUND.TXT must hold afterwards
  int status = 0;
};
void PrintTo(const SpecialFileCase& c, std::ostream* os) { *os << c.name; }

class SpecialFile : public ::testing::TestWithParam<SpecialFileCase> {};

TEST_P(SpecialFile, IsNeverOpenedAsAFile) {
  const SpecialFileCase& c = GetParam();
  Board board;
  Prepare(board, CrLf({ListedEntry("FOUND.ZIP"), ListedEntry("PIPE.ZIP")}));
  c.setup(board);
  const FileState before = StateOf(board.Path(board.listingFile));

  ProcessResult outcome = Spawn(board.Path(), c.arguments);

  EXPECT_EQ(outcome.exitStatus, c.status) << "signal " << outcome.signal;
  EXPECT_NE(outcome.out.find(c.message), std::string::npos) << outcome.out;
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), c.trash);
  EXPECT_TRUE(board.ListingKept(before));
}

void MakeFifo(const Board& board, const std::string& name) {
  ASSERT_EQ(mkfifo(board.Path(name).c_str(), 0644), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SpecialFile,
    ::testing::Values(
        SpecialFileCase{"FifoAsNewListing",
                        [](const Board& b) { MakeFifo(b, "pipe.fms"); },
                        {"MASTER.FMS", "PIPE.FMS"},
                        "Unable to open output file pipe.fms",
                        "",
                        2},
        SpecialFileCase{"FifoAsListing",
                        [](const Board& b) { MakeFifo(b, "pipe.fms"); },
                        {"PIPE.FMS", "NEW.FMS"},
                        "FMS directory <PIPE.FMS> not found.",
                        "",
                        2},
        SpecialFileCase{"DeviceAsListing",
                        [](const Board&) {},
                        {"/dev/zero", "NEW.FMS"},
                        "FMS directory </dev/zero> not found.",
                        "",
                        2},
        // A FIFO bearing an entry's name is no file: the entry is missing.
        SpecialFileCase{"FifoInDownloadDirectory",
                        [](const Board& b) { MakeFifo(b, "dl1/PIPE.ZIP"); },
                        {},
                        "Done!",
                        CrLf({ListedEntry("PIPE.ZIP")})},
        // Links are followed to what they name, and that is no file either.
        SpecialFileCase{"LinkToFifoInDownloadDirectory",
                        [](const Board& b) {
                          MakeFifo(b, "a.fifo");
                          ASSERT_EQ(symlink("../a.fifo", b.Path("dl1/PIPE.ZIP").c_str()), 0);
                        },
                        {},
                        "Done!",
                        CrLf({ListedEntry("PIPE.ZIP")})},
        SpecialFileCase{"LinkToDeviceInDownloadDirectory",
                        [](const Board& b) {
                          ASSERT_EQ(symlink("/dev/zero", b.Path("dl1/PIPE.ZIP").c_str()), 0);
                        },
                        {},
                        "Done!",
                        CrLf({ListedEntry("PIPE.ZIP")})},
        SpecialFileCase{"NullDeviceAsTrash",
                        [](const Board&) {},
                        {"MASTER.FMS", "NEW.FMS", "/dev/null"},
                        "/dev/null contains a list of files not found.",
                        ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A directory that refuses new files: one without write permission, or,
// for root (whom permission bits do not stop), a system directory that
// refuses everyone. Skipped when no such directory can be found.
TEST(Faults, OutputDirectoryThatRefusesNewFiles) {
  Board board;
  Prepare(board, CrLf({ListedEntry("FOUND.ZIP")}));
  fs::create_directories(board.Path("LOCKED"));
  chmod(board.Path("LOCKED").c_str(), 0555);
  std::string chosen;
  for (const std::string& candidate :
       {board.Path("LOCKED"), std::string("/proc"), std::string("/sys")}) {
    std::string probe = candidate + "/LSTCHK-PROBE";
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      close(fd);
      unlink(probe.c_str());
      continue;
    }
    chosen = candidate == board.Path("LOCKED") ? "LOCKED" : candidate;
    break;
  }
  if (chosen.empty()) GTEST_SKIP() << "every directory tried takes new files";

  ProcessResult result = board.RunEnding(2, {"MASTER.FMS", chosen + "/NEW.FMS"});

  EXPECT_NE(result.out.find("Unable to open output file " + chosen + "/NEW.FMS"), std::string::npos)
      << result.out;
}

// A listing that exists but cannot be opened: one without read permission,
// or, for root (whom permission bits do not stop), a kernel setting that
// can only be written. The outputs of an earlier run keep their bytes.
// A file that exists and cannot be opened for reading: the one at the path
// once its permission bits are taken away, or, for root (whom they do not
// stop), a kernel setting that can only be written; "" when both can be.
std::string Unreadable(const std::string& path) {
  chmod(path.c_str(), 0);
  for (const std::string& candidate : {path, std::string("/proc/sys/vm/drop_caches")}) {
    const int fd = open(candidate.c_str(), O_RDONLY);
    if (fd < 0) return candidate;
    close(fd);
  }
  return "";
}

TEST(Faults, ListingThatCannotBeOpenedLeavesTheOutputsAlone) {
  Board board;
  Prepare(board, CrLf({ListedEntry("FOUND.ZIP")}));
  board.Write("NEW.FMS", "the last new listing\r\n");
  board.Write("NOTFOUND.TXT", "the last trash\r\n");
  board.Write("locked.fms", CrLf({ListedEntry("FOUND.ZIP")}));
  const std::string chosen = Unreadable(board.Path("locked.fms"));
  if (chosen.empty()) GTEST_SKIP() << "every file tried can be read";

  ProcessResult result = board.RunEnding(2, {chosen, "NEW.FMS"});

  EXPECT_EQ(result.out, OnStream("Unable to open input file " + chosen + "\r\n"));
  EXPECT_EQ(result.err, "lstchk: " + chosen + ": cannot open: Permission denied\n");
  EXPECT_EQ(board.Read("NEW.FMS"), "the last new listing\r\n");
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), "the last trash\r\n");
}

// A settings file that cannot be read is not valid, and the standard error
// says why in the system's words.
TEST(Faults, UnreadableSettingsFileGivesTheSystemsWords) {
  Board board;
  Prepare(board, CrLf({ListedEntry("FOUND.ZIP")}));
  const std::string chosen = Unreadable(board.Path("LSTCHK.CNF"));
  if (chosen.empty()) GTEST_SKIP() << "every file tried can be read";
  if (chosen != board.Path("LSTCHK.CNF")) {
    fs::remove(board.Path("LSTCHK.CNF"));
    fs::create_symlink(chosen, board.Path("LSTCHK.CNF"));
  }

  ProcessResult result = board.RunEnding(2);

  EXPECT_EQ(result.out, OnStream("Configuration file LSTCHK.CNF not valid.\r\n"));
  EXPECT_EQ(result.err, "lstchk: LSTCHK.CNF: cannot open: Permission denied\n");
  EXPECT_FALSE(board.Exists("NEW.FMS"));
}

// Another program swaps the new listing's name for a link to the listing or
// to LSTCHK.CNF and back, as fast as it can, while runs start: whenever the
// swap falls between the check of the names and the open, the open file is
// what is refused. Neither file ever loses a byte.
TEST(Faults, OutputSwappedForALinkIsNeverEmptied) {
  for (const char* target : {"master.fms", "LSTCHK.CNF"}) {
    SCOPED_TRACE(target);
    Board board;
    Prepare(board, Repeated(ListedEntry("FOUND.ZIP"), 20));
    const FileState listing = StateOf(board.Path(board.listingFile));
    const FileState settings = StateOf(board.Path("LSTCHK.CNF"));
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      const std::string name = board.Path("NEW.FMS"), link = board.Path("link.tmp"),
                        file = board.Path("file.tmp");
      while (!stop) {
        if (symlink(target, link.c_str()) == 0) rename(link.c_str(), name.c_str());
        WriteFile(file, "a file of its own\r\n");
        rename(file.c_str(), name.c_str());
      }
    });
    for (int run = 0; run < 40; ++run) {
      ProcessResult outcome = Spawn(board.Path(), {"MASTER.FMS", "NEW.FMS"});
      EXPECT_TRUE(outcome.exitStatus == 0 || outcome.exitStatus == 2)
          << "exit status " << outcome.exitStatus << ", signal " << outcome.signal;
    }
    stop = true;
    swapper.join();
    EXPECT_TRUE(board.ListingKept(listing));
    EXPECT_TRUE(ListingKeptAt(board.Path("LSTCHK.CNF"), settings)) << "LSTCHK.CNF";
  }
}

// --- The standard streams ----------------------------------------------

// A standard stream closed at the start must not be taken by an output:
// the summary would go into the new listing.
TEST(Faults, ClosedStandardStreamsChangeNoOutput) {
  Board board;
  Prepare(board, CrLf({ListedEntry("FOUND.ZIP"), ListedEntry("MISSING.ZIP")}));
  board.Run();
  const std::string newListing = board.Read("NEW.FMS"), trash = board.Read("NOTFOUND.TXT");
  for (int closed = 0; closed <= 2; ++closed) {
    SCOPED_TRACE("closed: " + std::to_string(closed));
    ASSERT_EQ(unlink(board.Path("NEW.FMS").c_str()), 0);
    ASSERT_EQ(unlink(board.Path("NOTFOUND.TXT").c_str()), 0);
    RunOptions options;
    options.directory = board.Path();
    (closed == 0   ? options.stdinFd
     : closed == 1 ? options.stdoutFd
                   : options.stderrFd) = kClosedStream;
    ProcessResult outcome = RunLstchk(options);
    EXPECT_EQ(outcome.exitStatus, 0) << "signal " << outcome.signal;
    EXPECT_EQ(board.Read("NEW.FMS"), newListing);
    EXPECT_EQ(board.Read("NOTFOUND.TXT"), trash);
    if (closed != 1) {
      EXPECT_EQ(outcome.out, SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {2, 1, 1}));
    }
  }
}

// --- Files and directories that change during the scan ------------------

enum class ListingChange { Truncated, Grown, Deleted, Replaced };

struct ListingChangeCase {
  const char* name;
  ListingChange change;
};
void PrintTo(const ListingChangeCase& c, std::ostream* os) { *os << c.name; }

class ListingChangesDuringScan : public ::testing::TestWithParam<ListingChangeCase> {};

// Every entry is missing, so the trash file takes the lines exactly as
// read. The trash file is a FIFO read only once the change is made: the
// scan waits on it, so the change comes while the listing is being read.
TEST_P(ListingChangesDuringScan, AreToldAndTheLinesReadAreKept) {
  const std::string original = Repeated(ListedEntry("MISSING.ZIP"), kLongListingLines);
  const std::string appended = Repeated(ListedEntry("LATE.ZIP"), 3);
  Board board;
  Prepare(board, original);
  const std::string listing = board.Path(board.listingFile);
  if (GetParam().change == ListingChange::Replaced)
    WriteFile(listing + ".tmp", original + appended);
  HeldNewListing held(board, "NOTFOUND.TXT");

  RunOptions options;
  options.directory = board.Path();
  Child child = StartLstchk(options);
  ASSERT_TRUE(held.AwaitScan());
  switch (GetParam().change) {
    case ListingChange::Truncated: ASSERT_EQ(truncate(listing.c_str(), 0), 0); break;
    case ListingChange::Grown: {
      int fd = open(listing.c_str(), O_WRONLY | O_APPEND);
      ASSERT_EQ(write(fd, appended.data(), appended.size()), static_cast<ssize_t>(appended.size()));
      close(fd);
      break;
    }
    case ListingChange::Deleted: ASSERT_EQ(unlink(listing.c_str()), 0); break;
    case ListingChange::Replaced:
      ASSERT_EQ(rename((listing + ".tmp").c_str(), listing.c_str()), 0);
      break;
  }
  held.Drain();
  const ProcessResult outcome = FinishLstchk(child, options);

  // A listing cut short in the middle of a line (the end of the block read
  // ahead) ends the scan on a line without its line end, which the summary
  // reports. A listing written or replaced meanwhile is told, whatever was
  // read of it; one only deleted was read whole.
  const std::string cutLine =
      "WARNING: the last line of master.fms has no line end; it is in neither output.";
  const std::string changedLine =
      "WARNING: master.fms changed while it was checked; the new listing does not hold what was "
      "added.\n";
  const bool changed = GetParam().change != ListingChange::Deleted;
  EXPECT_EQ(outcome.exitStatus, changed ? 1 : 0) << outcome.out;
  const bool cut = outcome.out.find(cutLine) != std::string::npos;
  EXPECT_TRUE(!cut || GetParam().change == ListingChange::Truncated) << outcome.out;
  EXPECT_EQ(outcome.out.find(changedLine) != std::string::npos, changed) << outcome.out;
  EXPECT_EQ(outcome.err.find(changedLine) != std::string::npos, changed) << outcome.err;
  EXPECT_NE(outcome.out.find("Done!"), std::string::npos);
  const std::string& trash = held.bytes;
  switch (GetParam().change) {
    case ListingChange::Truncated:
      EXPECT_LT(trash.size(), original.size()) << "the scan ends where the data now ends";
      EXPECT_TRUE(StartsWith(original, trash));
      break;
    case ListingChange::Grown:
      EXPECT_EQ(trash.size(), original.size() + appended.size())
          << "lines added before the end are read";
      EXPECT_TRUE(trash == original + appended);
      break;
    case ListingChange::Deleted:
    case ListingChange::Replaced:
      EXPECT_EQ(trash.size(), original.size()) << "the open listing is read to its end";
      EXPECT_TRUE(trash == original);
      break;
  }
  EXPECT_EQ(board.Read("NEW.FMS"), "");
}

INSTANTIATE_TEST_SUITE_P(Faults, ListingChangesDuringScan,
                         ::testing::Values(ListingChangeCase{"Truncated", ListingChange::Truncated},
                                           ListingChangeCase{"Grown", ListingChange::Grown},
                                           ListingChangeCase{"Deleted", ListingChange::Deleted},
                                           ListingChangeCase{"Replaced", ListingChange::Replaced}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DirectoryChangeCase {
  const char* name;
  bool removed;  // else renamed
};
void PrintTo(const DirectoryChangeCase& c, std::ostream* os) { *os << c.name; }

class DownloadDirectoryChangesDuringScan : public ::testing::TestWithParam<DirectoryChangeCase> {};

// Every entry names FOUND.ZIP: found before the change, missing once it
// has been seen.
TEST_P(DownloadDirectoryChangesDuringScan, LaterEntriesAreNotFound) {
  const std::string entry = ListedEntry("FOUND.ZIP");
  Board board;
  Prepare(board, Repeated(entry, kLongListingLines));
  const FileState before = StateOf(board.Path(board.listingFile));
  const std::string dl1 = board.Path("dl1");

  ProcessResult outcome = Spawn(board.Path(), {}, OnceWritten(board.Path("NEW.FMS"), [&](pid_t) {
                                  if (GetParam().removed) {
                                    fs::remove_all(dl1);
                                  } else {
                                    fs::rename(dl1, board.Path("moved"));
                                  }
                                }));

  // A directory renamed away is gone at once, and told: its later entries
  // went to the trash, its earlier ones were found. One being removed may
  // be seen empty first (its files go before it does), and the run may end
  // before it is seen gone.
  const bool told = outcome.out.find(OnStream(
                        "WARNING: download directory DL1\\ was missing during the check; entries "
                        "looked for then went to the trash.\r\n")) != std::string::npos;
  EXPECT_TRUE(told || GetParam().removed) << outcome.out;
  EXPECT_EQ(outcome.exitStatus, told ? 1 : 0) << outcome.out;
  EXPECT_NE(outcome.out.find("Done!"), std::string::npos);
  std::vector<std::string> kept = LinesOf(board.Read("NEW.FMS"));
  std::vector<std::string> trashed = LinesOf(board.Read("NOTFOUND.TXT"));
  EXPECT_EQ(kept.size() + trashed.size(), static_cast<size_t>(kLongListingLines));
  EXPECT_FALSE(trashed.empty()) << "the change was seen during the scan";
  // Until the change is seen (within 50 ms) the name is still listed but the
  // file cannot be opened: found, with a size of 0.
  for (const std::string& line : kept)
    ASSERT_TRUE(line == FoundEntry() || line == Entry("FOUND.ZIP", "0")) << line;
  for (const std::string& line : trashed) ASSERT_EQ(line, entry);
  EXPECT_TRUE(board.ListingKept(before));
}

INSTANTIATE_TEST_SUITE_P(Faults, DownloadDirectoryChangesDuringScan,
                         ::testing::Values(DirectoryChangeCase{"Removed", true},
                                           DirectoryChangeCase{"Renamed", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Names sent to the terminal -------------------------------------------

// Names that travel to the screen carry an escape sequence that would set
// the terminal's title: it must arrive as glyphs, never as the sequence.
// The entries' names go into the screen cells, where a BEL is a glyph too;
// the new listing's name goes through the standard output, where a BEL
// would ring, so that one holds none. The screen is drawn at most 60 times
// a second, so the scan must last long enough to be drawn while the name
// is in the Not Found box.
TEST(Faults, EscapeSequencesInNamesAreShownNotObeyed) {
  Board board;
  Prepare(board, Repeated(ListedEntry("\x1b]2;PWNED\x07"), kLongListingLines));
  const FileState before = StateOf(board.Path(board.listingFile));

  PtyOutcome outcome = RunInPty(board.Path(), {"MASTER.FMS", "NEW\x1b]2;OWNED.FMS"});

  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_NE(outcome.terminal.find("]2;OWNED.FMS"), std::string::npos) << "the path is shown";
  EXPECT_NE(outcome.terminal.find("]2;PWNED"), std::string::npos) << "the entry's name is shown";
  EXPECT_EQ(outcome.terminal.find("\x1b]"), std::string::npos)
      << "the sequence reached the terminal";
  EXPECT_EQ(outcome.terminal.find('\x07'), std::string::npos)
      << "a BEL from a name reached the terminal";
  EXPECT_TRUE(outcome.modesRestored);
  EXPECT_TRUE(board.ListingKept(before));
}

// --- Stopped in the middle of a scan ----------------------------------------

// Found and missing entries in turn. The missing ones are longer, so the
// two outputs fill their 64 KiB buffers at different moments: an output
// whose gathered lines were lost would fall behind the other.
const std::string kLongMissingEntry = ListedEntry("MISSING.ZIP", kRest + std::string(60, '.'));
constexpr int kPairs = kLongListingLines / 2;

std::string FoundAndMissing() {
  return Repeated(ListedEntry("FOUND.ZIP") + "\r\n" + kLongMissingEntry, kPairs);
}

// What a run stopped in the middle leaves: in each output whole lines
// only, the start of what the complete run writes there, and the two in
// step, their counts at most one apart.
void ExpectWholeLinesInStep(const Board& board) {
  const std::string kept = board.Read("NEW.FMS");
  const std::string trashed = board.Read("NOTFOUND.TXT");
  const size_t k = kept.size() / (FoundEntry().size() + 2);
  const size_t t = trashed.size() / (kLongMissingEntry.size() + 2);
  EXPECT_TRUE(kept == Repeated(FoundEntry(), static_cast<int>(k)))
      << "a cut line or a stranger in NEW.FMS";
  EXPECT_TRUE(trashed == Repeated(kLongMissingEntry, static_cast<int>(t)))
      << "a cut line or a stranger in the trash";
  EXPECT_LE(std::max(k, t) - std::min(k, t), 1u)
      << k << " kept against " << t << " trashed: lines were lost";
  EXPECT_GT(t, 0u);
  EXPECT_LT(t, static_cast<size_t>(kPairs)) << "the scan was stopped in the middle";
}

// Calls the action once, when the trash file has had its first lines:
// the scan is then well under way.
std::function<void(pid_t)> OnceTrashWritten(const Board& board,
                                            const std::function<void(pid_t)>& action) {
  return OnceWritten(board.Path("NOTFOUND.TXT"), action);
}

struct StopCase {
  const char* name;
  int signal;
  // Ctrl-C typed at the terminal rather than a signal from elsewhere. The
  // standard input is then a pipe, so that the terminal keeps its signal
  // keys and sends the break itself.
  bool typed;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class SignalDuringScan : public ::testing::TestWithParam<StopCase> {};

// The signal ends the program with its default action after the outputs
// are written and the terminal is restored.
TEST_P(SignalDuringScan, TerminalRestoredAndLinesKept) {
  const StopCase& c = GetParam();
  Board board;
  Prepare(board, FoundAndMissing());
  const FileState before = StateOf(board.Path(board.listingFile));
  bool sent = false;
  const auto stop = OnceTrashWritten(board, [&](pid_t pid) { sent = kill(pid, c.signal) == 0; });

  PtyOptions options;
  options.inputIsTerminal = !c.typed;

  PtyOutcome outcome = RunInPty(
      board.Path(), {},
      [&](pid_t pid, const std::string&, int master) {
        if (!c.typed) return stop(pid);
        if (!sent && SizeOf(board.Path("NOTFOUND.TXT")) > 0) sent = write(master, "\x03", 1) == 1;
      },
      options);

  ASSERT_TRUE(sent);
  EXPECT_EQ(outcome.signal, c.signal) << "exit status " << outcome.exitStatus;
  EXPECT_TRUE(outcome.modesRestored);
  ExpectWholeLinesInStep(board);
  EXPECT_TRUE(board.ListingKept(before));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SignalDuringScan,
    ::testing::Values(StopCase{"Break", SIGINT, true}, StopCase{"INT", SIGINT, false},
                      StopCase{"TERM", SIGTERM, false}, StopCase{"HUP", SIGHUP, false},
                      StopCase{"QUIT", SIGQUIT, false}, StopCase{"USR1", SIGUSR1, false},
                      StopCase{"USR2", SIGUSR2, false}, StopCase{"ALRM", SIGALRM, false},
                      StopCase{"XCPU", SIGXCPU, false}),
    [](const auto& info) { return std::string(info.param.name); });

class SignalDuringHeadlessScan : public ::testing::TestWithParam<int> {};

TEST_P(SignalDuringHeadlessScan, LinesKept) {
  Board board;
  Prepare(board, FoundAndMissing());
  bool sent = false;

  ProcessResult outcome = Spawn(board.Path(), {}, OnceTrashWritten(board, [&](pid_t pid) {
                                  sent = kill(pid, GetParam()) == 0;
                                }));

  ASSERT_TRUE(sent);
  EXPECT_EQ(outcome.signal, GetParam()) << "exit status " << outcome.exitStatus;
  ExpectWholeLinesInStep(board);
}

INSTANTIATE_TEST_SUITE_P(Faults, SignalDuringHeadlessScan,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM,
                                           SIGPROF),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Esc stops the scan with the summary; every line routed before it is in
// its output.
TEST(Faults, EscDuringScanKeepsEveryLine) {
  Board board;
  Prepare(board, FoundAndMissing());
  bool typed = false;

  PtyOutcome outcome = RunInPty(board.Path(), {}, [&](pid_t, const std::string&, int master) {
    if (!typed && SizeOf(board.Path("NOTFOUND.TXT")) > 0) typed = write(master, "\x1b", 1) == 1;
  });

  ASSERT_TRUE(typed);
  EXPECT_EQ(outcome.exitStatus, 1) << "signal " << outcome.signal;
  EXPECT_NE(outcome.terminal.find("Done!"), std::string::npos);
  ExpectWholeLinesInStep(board);
}

// A file-size limit makes the writes fail, which the summary reports; the
// program is not ended by SIGXFSZ, and the terminal gets its modes back.
TEST(Faults, FileSizeLimitIsAFailedWrite) {
  Board board;
  Prepare(board, Repeated(ListedEntry("FOUND.ZIP"), 100));
  PtyOutcome outcome;
  {
    FileSizeLimit limit(1000);
    outcome = RunInPty(board.Path(), {});
  }
  EXPECT_EQ(outcome.exitStatus, 1) << "signal " << outcome.signal;
  EXPECT_TRUE(outcome.modesRestored);
  EXPECT_NE(outcome.terminal.find("WARNING: writing NEW.FMS failed; the file is incomplete."),
            std::string::npos);
  // The lines that fit whole, and not the start of the next one.
  const std::string kept = board.Read("NEW.FMS");
  const std::string line = kept.substr(0, kept.find("\r\n") + 2);
  EXPECT_EQ(kept, Repeated(line.substr(0, line.size() - 2), static_cast<int>(1000 / line.size())));
}

// Esc typed on the keyboard in the middle of a long scan: the summary's
// warning names the line at which it stopped, and every line before it is
// in the trash file, which takes the missing entries as read.
TEST(Faults, EscOnTheKeyboardIsReportedWithItsLine) {
  const std::string entry = ListedEntry("MISSING.ZIP");
  Board board;
  Prepare(board, Repeated(entry, kLongListingLines));
  const std::string trashPath = board.Path("NOTFOUND.TXT");
  bool typed = false;

  PtyOutcome outcome = RunInPty(board.Path(), {}, [&](pid_t, const std::string&, int master) {
    if (!typed && SizeOf(trashPath) > 0) typed = write(master, "\x1b", 1) == 1;
  });

  ASSERT_TRUE(typed);
  EXPECT_EQ(outcome.exitStatus, 1) << "signal " << outcome.signal;
  EXPECT_TRUE(outcome.modesRestored);
  VtScreen vt(25, 80);
  Feed(vt, outcome.terminal);
  std::string shown;
  for (int row = 1; row <= 25; ++row) shown += RowText(vt, row, 1, 80);
  const std::string start = "WARNING: the check was stopped with Esc at line ";
  const size_t at = shown.find(start);
  ASSERT_NE(at, std::string::npos) << shown;
  const size_t line = std::stoul(shown.substr(at + start.size()));
  const std::string end = " of master.fms; the lines from it on are in neither output.";
  EXPECT_EQ(shown.substr(at + start.size() + std::to_string(line).size(), end.size()), end);
  EXPECT_EQ(ReadFile(trashPath), Repeated(entry, static_cast<int>(line) - 1));
}

// Ctrl-C typed at a setup prompt is the break: the program ends by SIGINT
// and the terminal gets its modes back.
TEST(Faults, BreakAtSetupPromptRestoresTheTerminal) {
  TempDir dir;
  bool countTyped = false, breakTyped = false;

  PtyOutcome outcome = RunInPty(dir.root, {}, [&](pid_t, const std::string& seen, int master) {
    // The renderer may move over blanks instead of sending them, so only
    // words are looked for.
    if (!countTyped && seen.find("directories") != std::string::npos) {
      countTyped = write(master, "2\r", 2) == 2;
    } else if (countTyped && !breakTyped && seen.find("#1") != std::string::npos) {
      breakTyped = write(master, "\x03", 1) == 1;
    }
  });

  ASSERT_TRUE(breakTyped) << outcome.terminal;
  EXPECT_EQ(outcome.signal, SIGINT) << "exit status " << outcome.exitStatus;
  EXPECT_TRUE(outcome.modesRestored);
  EXPECT_FALSE(PathExists(dir.Path("LSTCHK.CNF"))) << "the partly written file is deleted";
}

struct SetupSignalCase {
  const char* name;
  int signal;
  std::vector<std::string> answers;  // typed before the signal
  std::string prompt;                // shown when the signal comes
};
void PrintTo(const SetupSignalCase& c, std::ostream* os) { *os << c.name; }

class SignalDuringSetup : public ::testing::TestWithParam<SetupSignalCase> {};

// A signal that ends the dialog, whether the file is half written or
// written whole but not yet confirmed, deletes it as an abort does: the
// next run would otherwise take it for the settings.
TEST_P(SignalDuringSetup, LeavesNoSettingsFile) {
  const SetupSignalCase& c = GetParam();
  TempDir dir;
  Conversation dialog(dir.root, {});
  for (const std::string& answer : c.answers) dialog.Type(answer + "\r\n");
  ASSERT_TRUE(dialog.WaitFor(c.prompt)) << dialog.shown;
  ASSERT_TRUE(PathExists(dir.Path("LSTCHK.CNF")));
  kill(dialog.child.pid, c.signal);
  dialog.Finish();
  EXPECT_EQ(dialog.signal, c.signal);
  EXPECT_FALSE(PathExists(dir.Path("LSTCHK.CNF")));
}

const std::vector<std::string> kTwoDirectories = {"2", "dirone"};
const std::vector<std::string> kAllAnswers = {"2", "dirone", "dirtwo", "listing.lst", "new.lst"};

INSTANTIATE_TEST_SUITE_P(
    Faults, SignalDuringSetup,
    ::testing::Values(SetupSignalCase{"TermHalfWritten", SIGTERM, kTwoDirectories, "#2 --> "},
                      SetupSignalCase{"HupHalfWritten", SIGHUP, kTwoDirectories, "#2 --> "},
                      SetupSignalCase{"IntHalfWritten", SIGINT, kTwoDirectories, "#2 --> "},
                      SetupSignalCase{"TermAtConfirmation", SIGTERM, kAllAnswers, "correct? "}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer that never ends (a device for the standard input) is taken as
// the end of the input after 64 KiB: the run ends, and nothing is made.
TEST(Faults, AnswerThatNeverEndsEndsTheInput) {
  for (const bool withSettings : {true, false}) {
    SCOPED_TRACE(withSettings ? "new listing prompt" : "setup dialog");
    Board board(withSettings);
    Prepare(board, CrLf({ListedEntry("FOUND.ZIP")}));
    const int zero = open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zero, 0);
    RunOptions options;
    options.directory = board.Path();
    options.arguments = {"MASTER.FMS"};
    options.stdinFd = zero;
    options.hangGuard = std::chrono::minutes(2);
    ProcessResult outcome = RunLstchk(options);
    close(zero);
    EXPECT_EQ(outcome.exitStatus, 2) << "signal " << outcome.signal;
    EXPECT_EQ(board.Exists("LSTCHK.CNF"), withSettings);
    EXPECT_FALSE(board.Exists("NOTFOUND.TXT"));
  }
}

// A LSTCHK.CNF that another program makes while the dialog waits for the
// count, in any case, is never opened: the dialog refuses and ends.
TEST(Faults, SettingsFileMadeWhileTheDialogWaitsIsLeftAsItIs) {
  for (const char* name : {"LSTCHK.CNF", "lstchk.cnf"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string theirs = CrLf({"1", "DL1\\", "MASTER.FMS", "NEW.FMS"});
    bool typed = false;

    PtyOutcome outcome = RunInPty(dir.root, {}, [&](pid_t, const std::string& seen, int master) {
      if (!typed && seen.find("directories") != std::string::npos) {
        WriteFile(dir.Path(name), theirs);
        typed = write(master, "2\r", 2) == 2;
      }
    });

    ASSERT_TRUE(typed) << outcome.terminal;
    EXPECT_EQ(outcome.exitStatus, 2) << "signal " << outcome.signal;
    EXPECT_NE(outcome.terminal.find("appeared meanwhile;"), std::string::npos) << outcome.terminal;
    EXPECT_EQ(ReadFile(dir.Path(name)), theirs);
    EXPECT_TRUE(outcome.modesRestored);
  }
}

// --- Killed ----------------------------------------------------------------

// A listing of found and missing entries in runs of random lengths, so
// that either output's buffer may be the one that fills first, and which
// pairs of output line counts are the routing of some leading lines.
struct MixedListing {
  std::string bytes;
  // kthFound[k]: the listing lines up to and including the k-th found
  // entry (kthMissing: missing), then one past the end.
  std::vector<size_t> kthFound{0}, kthMissing{0};

  explicit MixedListing(std::mt19937& random) {
    size_t lines = 0;
    while (lines < static_cast<size_t>(kLongListingLines)) {
      const bool found = random() % 2 == 0;
      for (size_t n = 1 + random() % 30; n > 0; --n) {
        bytes += (found ? ListedEntry("FOUND.ZIP") : kLongMissingEntry) + "\r\n";
        (found ? kthFound : kthMissing).push_back(++lines);
      }
    }
    kthFound.push_back(lines + 1);
    kthMissing.push_back(lines + 1);
  }

  // Whether the outputs hold whole lines, and together the routing of the
  // same leading lines of the listing; why not in *why.
  bool RoutedTogether(const Board& board, std::string* why) const {
    const std::string kept = board.Read("NEW.FMS"), trashed = board.Read("NOTFOUND.TXT");
    const size_t k = kept.size() / (FoundEntry().size() + 2);
    const size_t t = trashed.size() / (kLongMissingEntry.size() + 2);
    if (kept != Repeated(FoundEntry(), static_cast<int>(k))) {
      *why = "a cut line in NEW.FMS";
    } else if (trashed != Repeated(kLongMissingEntry, static_cast<int>(t))) {
      *why = "a cut line in the trash";
    } else {
      // Some n leading lines hold exactly k found and t missing entries.
      const size_t least = std::max(kthFound[k], kthMissing[t]);
      if (least < kthFound[k + 1] && least < kthMissing[t + 1]) return true;
      *why = std::to_string(k) + " kept and " + std::to_string(t) +
             " trashed are no leading lines of the listing";
    }
    return false;
  }
};

// Nothing runs after SIGKILL (or the kernel's OOM killer): the two outputs
// reach the kernel at the same moments, so that a kill leaves them holding,
// together, the routing of the same leading lines of the listing. The
// program is stopped first, so that the kill lands between two of its
// system calls: the kernel cuts a write that a kill meets half way. A stop
// that falls between the two writes of one joint flush (a few microseconds
// of every block) is let go on and taken again a moment later; lost lines
// would stay lost however often it is taken.
TEST(Faults, AKillLeavesBothOutputsAtTheSameLine) {
  std::mt19937 random(19940704);
  const MixedListing listing(random);
  Board board;
  Prepare(board, listing.bytes);
  const FileState before = StateOf(board.Path(board.listingFile));

  int kills = 0;
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const long wait = static_cast<long>(random() % 200);
    long ticks = 0;
    std::string why;
    bool together = false;
    ProcessResult outcome = Spawn(board.Path(), {}, [&](pid_t pid) {
      if (SizeOf(board.Path("NEW.FMS")) == 0 || ++ticks != wait) return;
      for (int attempt = 0; attempt < 5 && !together; ++attempt) {
        if (attempt > 0) {
          kill(pid, SIGCONT);
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        kill(pid, SIGSTOP);
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOWAIT);
        together = listing.RoutedTogether(board, &why);
      }
      kill(pid, SIGKILL);
    });
    if (outcome.signal != SIGKILL) continue;  // the run ended first
    ++kills;
    EXPECT_TRUE(together) << why;
    EXPECT_TRUE(listing.RoutedTogether(board, &why)) << why;
  }
  EXPECT_GT(kills, 0);
  EXPECT_TRUE(board.ListingKept(before));
}

// A FIFO as the trash, whose reader has stopped reading: the program waits
// inside a write when the signal comes. What went into the FIFO ends in
// whole lines all the same.
TEST(Faults, ASignalWhileAFifoWaitsLeavesItsLastLineWhole) {
  std::mt19937 random(19940704);
  for (int signal : {SIGQUIT, SIGUSR1, SIGALRM}) {
    for (int run = 0; run < 8; ++run) {
      SCOPED_TRACE(std::string(sigabbrev_np(signal)) + " run " + std::to_string(run));
      Board board;
      Prepare(board, Repeated(kLongMissingEntry, 20000));
      ASSERT_EQ(mkfifo(board.Path("trash.fifo").c_str(), 0644), 0);
      const int reader = open(board.Path("trash.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      std::string received;
      // Reads what the FIFO holds, at most `most` bytes.
      auto drain = [&](size_t most) {
        char buffer[65536];
        ssize_t n;
        while (most > 0 && (n = read(reader, buffer, std::min(most, sizeof buffer))) > 0) {
          received.append(buffer, static_cast<size_t>(n));
          most -= static_cast<size_t>(n);
        }
        return most > 0 ? n : 1;
      };
      // Once the FIFO is full (it has stopped filling up) the reader takes
      // a little of it, which the program's waiting write fills in part;
      // then the signal comes.
      const int capacity = fcntl(reader, F_GETPIPE_SZ);
      const size_t taken = 1000 + random() % 30000;
      int held = 0, still = 0;
      long ticks = 0, takenAt = -1;
      ProcessResult outcome =
          Spawn(board.Path(), {"MASTER.FMS", "NEW.FMS", "TRASH.FIFO"}, [&](pid_t pid) {
            ++ticks;
            int now = 0;
            if (takenAt < 0 && ioctl(reader, FIONREAD, &now) == 0) {
              still = now == held ? still + 1 : 0;
              held = now;
              if (held >= capacity / 2 && still >= 5) {
                drain(taken);
                takenAt = ticks;
              }
            }
            if (takenAt >= 0 && ticks == takenAt + 5) kill(pid, signal);
            if (takenAt >= 0 && ticks >= takenAt + 5) drain(SIZE_MAX);
          });
      while (drain(SIZE_MAX) != 0) {
      }
      close(reader);
      EXPECT_EQ(outcome.signal, signal) << "exit status " << outcome.exitStatus;
      const size_t lines = received.size() / (kLongMissingEntry.size() + 2);
      EXPECT_GT(lines, 0u);
      EXPECT_TRUE(received == Repeated(kLongMissingEntry, static_cast<int>(lines)))
          << received.size() << " bytes: a cut line";
    }
  }
}

}  // namespace
}  // namespace lstchk::testing
