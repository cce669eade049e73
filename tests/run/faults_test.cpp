// Faults from outside, end to end with the built program: full disks,
// outputs that cannot be created, files and directories that change under
// a running scan, hostile listings, signals, and input that ends at a
// setup prompt. Whatever happens, the listing is left as it was.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/listing_guard.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace lstchk::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kSettings[] = "2\r\nFILES1\\\r\nFILES2\\\r\nLISTING.LST\r\nNEWLIST.LST\r\n";
constexpr char kRest[] = "  01-01-94  A file of the board";
// Large enough that a scan is still running long after its first line is
// written, so that a change made then lands in the middle of it.
constexpr int kLongListingLines = 200000;

// A plain file entry: the name in 12 columns, a size field of 9, the rest.
std::string Entry(const std::string& name, const std::string& rest = kRest) {
  std::string line = name;
  line.resize(12, ' ');
  return line + "      123" + rest;
}

std::string Repeated(const std::string& line, int count) {
  std::string bytes;
  bytes.reserve((line.size() + 2) * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) bytes += line + "\r\n";
  return bytes;
}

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

// A board in a scratch directory: LSTCHK.CNF with two relative download
// directories, FILES1 holding FOUND.ZIP (5 bytes), an empty FILES2, and the
// listing LISTING.LST.
struct Board {
  explicit Board(const std::string& listing) {
    WriteFile(dir.Path("LSTCHK.CNF"), kSettings);
    WriteFile(dir.Path("FILES1/FOUND.ZIP"), "12345");
    fs::create_directories(dir.Path("FILES2"));
    WriteFile(Listing(), listing);
  }
  std::string Listing() const { return dir.Path("LISTING.LST"); }
  std::string Path(const std::string& name) const { return dir.Path(name); }
  TempDir dir;
};

// FOUND.ZIP's entry as the new listing carries it.
std::string FoundEntry(const std::string& rest = kRest) { return "FOUND.ZIP           5" + rest; }

struct Outcome {
  int exitStatus = -1;
  int signal = 0;
  long maxRssKb = 0;
  std::string out;
};

// Runs the program in the directory with the standard input on /dev/null
// and the standard output in a file, calling whileRunning about every
// millisecond until it ends. A run that has not ended after four minutes
// is killed, so that a hang fails the test instead of stalling it.
Outcome Spawn(const std::string& directory, const std::vector<std::string>& arguments,
              const std::function<void(pid_t)>& whileRunning = {}) {
  TempDir streams;
  const std::string outPath = streams.Path("stdout");
  std::vector<std::string> argvStore{LSTCHK_BINARY};
  argvStore.insert(argvStore.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Outcome outcome;
  if (pid < 0) return outcome;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  int status = 0;
  struct rusage usage {};
  for (;;) {
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() > deadline) kill(pid, SIGKILL);
    if (whileRunning) whileRunning(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.maxRssKb = usage.ru_maxrss;
  outcome.out = ReadFile(outPath);
  return outcome;
}

// Calls the action once, the first time the file has any bytes.
std::function<void(pid_t)> OnceWritten(const std::string& path, std::function<void(pid_t)> action) {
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

// Runs the program with a pseudo-terminal of 80 by 25 as its controlling
// terminal and its standard streams. The hook sees the bytes sent so far
// and may type (write to the master) or signal the child. Afterwards the
// terminal's modes are compared with those it had before the run.
PtyOutcome RunInPty(const std::string& directory, const std::vector<std::string>& arguments,
                    const std::function<void(pid_t, const std::string&, int)>& hook = {}) {
  PtyOutcome outcome;
  int master = -1, slave = -1;
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return outcome;
  struct termios before {};
  tcgetattr(slave, &before);
  std::vector<std::string> argvStore{LSTCHK_BINARY};
  argvStore.insert(argvStore.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    close(slave);
    if (chdir(directory.c_str()) != 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) return outcome;
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  int status = 0;
  auto drain = [&] {
    char buffer[65536];
    ssize_t n;
    while ((n = read(master, buffer, sizeof buffer)) > 0) outcome.terminal.append(buffer, static_cast<size_t>(n));
  };
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    poll(&fd, 1, 2);
    drain();
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() > deadline) kill(pid, SIGKILL);
    if (hook) hook(pid, outcome.terminal, master);
  }
  drain();
  struct termios after {};
  tcgetattr(slave, &after);
  outcome.modesRestored = after.c_lflag == before.c_lflag && after.c_iflag == before.c_iflag &&
                          after.c_oflag == before.c_oflag && after.c_cc[VMIN] == before.c_cc[VMIN] &&
                          after.c_cc[VTIME] == before.c_cc[VTIME];
  close(master);
  close(slave);
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

// --- A full disk --------------------------------------------------------

struct FullDiskCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string listing;
  bool warned;  // whether the summary must end with the /DEV/FULL warning
};

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, SummaryEndsWithTheWarningAndTheListingStays) {
  const FullDiskCase& c = GetParam();
  Board board(c.listing);
  ListingGuard guard(board.Listing());

  ProcessResult result = RunLstchk(board.dir.root, c.arguments);

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.out.find("Done!"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Thanks for using LSTCHK."), std::string::npos);
  const std::string warning = "WARNING: writing /DEV/FULL failed; the file is incomplete.";
  size_t at = result.out.find(warning);
  if (c.warned) {
    ASSERT_NE(at, std::string::npos) << result.out;
    EXPECT_EQ(result.out.find_first_not_of("\r\n", at + warning.size()), std::string::npos)
        << "the warning is the summary's last line";
    EXPECT_EQ(result.out.find("WARNING", at + 1), std::string::npos) << "one warning only";
  } else {
    EXPECT_EQ(result.out.find("WARNING"), std::string::npos) << result.out;
  }
  EXPECT_TRUE(guard.Unchanged());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FullDisk,
    ::testing::Values(
        FullDiskCase{"NewListing", {"LISTING.LST", "/dev/full"}, Repeated(Entry("FOUND.ZIP"), 3), true},
        FullDiskCase{"Trash", {"LISTING.LST", "NEW.LST", "/dev/full"},
                     Repeated(Entry("FOUND.ZIP"), 1) + Repeated(Entry("MISSING.ZIP"), 1), true},
        FullDiskCase{"TrashNeverWritten", {"LISTING.LST", "NEW.LST", "/dev/full"},
                     Repeated(Entry("FOUND.ZIP"), 2), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Faults, FullTrashLeavesTheNewListingWhole) {
  Board board(Entry("FOUND.ZIP") + "\r\n" + Entry("MISSING.ZIP") + "\r\n" + Entry("FOUND.ZIP") + "\r\n");
  ListingGuard guard(board.Listing());

  ProcessResult result = RunLstchk(board.dir.root, {"LISTING.LST", "NEW.LST", "/dev/full"});

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(ReadFile(board.Path("NEW.LST")), FoundEntry() + "\r\n" + FoundEntry() + "\r\n");
  EXPECT_TRUE(guard.Unchanged());
}

// --- Outputs that cannot be created --------------------------------------

struct OpenFailureCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* readOnlyFile;  // made without write bits before the run, or null
  std::string message;
};

class OpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailure, GivesItsMessageAndChangesNothing) {
  const OpenFailureCase& c = GetParam();
  Board board(Repeated(Entry("FOUND.ZIP"), 1));
  const std::string kept = "an older file that must keep its bytes\r\n";
  if (c.readOnlyFile) {
    WriteFile(board.Path(c.readOnlyFile), kept);
    chmod(board.Path(c.readOnlyFile).c_str(), 0444);
  }
  ListingGuard guard(board.Listing());

  ProcessResult result = RunLstchk(board.dir.root, c.arguments);

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Done!"), std::string::npos);
  if (c.readOnlyFile) {
    EXPECT_EQ(ReadFile(board.Path(c.readOnlyFile)), kept);
  }
  EXPECT_TRUE(guard.Unchanged());
}

// A read-only file refuses writing also to root, by design.
INSTANTIATE_TEST_SUITE_P(
    Faults, OpenFailure,
    ::testing::Values(
        OpenFailureCase{"ReadOnlyNewListing", {}, "NEWLIST.LST", "Unable to open output file NEWLIST.LST"},
        // The name matches the file on disk whatever its case, so the
        // read-only file is the one refused, not a new one made beside it.
        OpenFailureCase{"ReadOnlyNewListingInLowerCase", {}, "newlist.lst", "Unable to open output file NEWLIST.LST"},
        OpenFailureCase{"ReadOnlyTrash", {}, "NOTFOUND.TXT", "Unable to open trashcan file NOTFOUND.TXT"},
        OpenFailureCase{"MissingNewListingDirectory", {"LISTING.LST", "nosuch/new.lst"}, nullptr,
                        "Unable to open output file NOSUCH/NEW.LST"},
        OpenFailureCase{"MissingTrashDirectory", {"LISTING.LST", "NEW.LST", "NOSUCH\\TRASH.TXT"}, nullptr,
                        "Unable to open trashcan file NOSUCH\\TRASH.TXT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Faults, TrashThatCannotBeOpenedLeavesTheNewListingEmpty) {
  Board board(Repeated(Entry("FOUND.ZIP"), 1));
  ProcessResult result = RunLstchk(board.dir.root, {"LISTING.LST", "NEW.LST", "NOSUCH/TRASH.TXT"});
  EXPECT_TRUE(PathExists(board.Path("NEW.LST")));
  EXPECT_EQ(ReadFile(board.Path("NEW.LST")), "");
}

// A directory that refuses new files: one without write permission, or,
// for root (whom permission bits do not stop), a system directory that
// refuses everyone. Skipped when no such directory can be found.
TEST(Faults, OutputDirectoryThatRefusesNewFiles) {
  Board board(Repeated(Entry("FOUND.ZIP"), 1));
  fs::create_directories(board.Path("LOCKED"));
  chmod(board.Path("LOCKED").c_str(), 0555);
  std::string chosen;
  for (std::string candidate : {board.Path("LOCKED"), std::string("/proc"), std::string("/sys")}) {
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
  ListingGuard guard(board.Listing());

  ProcessResult result = RunLstchk(board.dir.root, {"LISTING.LST", chosen + "/NEW.LST"});

  std::string upper = chosen + "/NEW.LST";
  for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.out.find("Unable to open output file " + upper), std::string::npos) << result.out;
  EXPECT_TRUE(guard.Unchanged());
}

// --- Files and directories that change during the scan ------------------

enum class ListingChange { Truncated, Grown, Deleted };

struct ListingChangeCase {
  const char* name;
  ListingChange change;
};

class ListingChangesDuringScan : public ::testing::TestWithParam<ListingChangeCase> {};

// Every entry is missing, so the trash file takes the lines exactly as read.
TEST_P(ListingChangesDuringScan, RunEndsNormallyWithTheLinesRead) {
  const std::string original = Repeated(Entry("MISSING.ZIP"), kLongListingLines);
  const std::string appended = Repeated(Entry("LATE.ZIP"), 3);
  Board board(original);
  const std::string listing = board.Listing();

  Outcome outcome = Spawn(board.dir.root, {}, OnceWritten(board.Path("NOTFOUND.TXT"), [&](pid_t) {
                            switch (GetParam().change) {
                              case ListingChange::Truncated:
                                truncate(listing.c_str(), 0);
                                break;
                              case ListingChange::Grown: {
                                int fd = open(listing.c_str(), O_WRONLY | O_APPEND);
                                ASSERT_EQ(write(fd, appended.data(), appended.size()),
                                          static_cast<ssize_t>(appended.size()));
                                close(fd);
                                break;
                              }
                              case ListingChange::Deleted:
                                unlink(listing.c_str());
                                break;
                            }
                          }));

  EXPECT_EQ(outcome.exitStatus, 0) << outcome.out;
  EXPECT_NE(outcome.out.find("Done!"), std::string::npos);
  const std::string trash = ReadFile(board.Path("NOTFOUND.TXT"));
  switch (GetParam().change) {
    case ListingChange::Truncated:
      EXPECT_LT(trash.size(), original.size()) << "the scan ends where the data now ends";
      EXPECT_TRUE(StartsWith(original, trash));
      break;
    case ListingChange::Grown:
      EXPECT_EQ(trash.size(), original.size() + appended.size()) << "lines added before the end are read";
      EXPECT_EQ(trash, original + appended);
      break;
    case ListingChange::Deleted:
      EXPECT_EQ(trash.size(), original.size()) << "the open listing is read to its end";
      EXPECT_EQ(trash, original);
      break;
  }
  EXPECT_EQ(ReadFile(board.Path("NEWLIST.LST")), "");
}

INSTANTIATE_TEST_SUITE_P(Faults, ListingChangesDuringScan,
                         ::testing::Values(ListingChangeCase{"Truncated", ListingChange::Truncated},
                                           ListingChangeCase{"Grown", ListingChange::Grown},
                                           ListingChangeCase{"Deleted", ListingChange::Deleted}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DirectoryChangeCase {
  const char* name;
  bool removed;  // else renamed
};

class DownloadDirectoryChangesDuringScan : public ::testing::TestWithParam<DirectoryChangeCase> {};

// Every entry names FOUND.ZIP: found before the change, missing once it
// has been seen.
TEST_P(DownloadDirectoryChangesDuringScan, LaterEntriesAreNotFound) {
  const std::string entry = Entry("FOUND.ZIP");
  Board board(Repeated(entry, kLongListingLines));
  ListingGuard guard(board.Listing());
  const std::string files1 = board.Path("FILES1");

  Outcome outcome = Spawn(board.dir.root, {}, OnceWritten(board.Path("NEWLIST.LST"), [&](pid_t) {
                            if (GetParam().removed) {
                              fs::remove_all(files1);
                            } else {
                              fs::rename(files1, board.Path("MOVED"));
                            }
                          }));

  EXPECT_EQ(outcome.exitStatus, 0) << outcome.out;
  EXPECT_NE(outcome.out.find("Done!"), std::string::npos);
  std::vector<std::string> kept = LinesOf(ReadFile(board.Path("NEWLIST.LST")));
  std::vector<std::string> trashed = LinesOf(ReadFile(board.Path("NOTFOUND.TXT")));
  EXPECT_EQ(kept.size() + trashed.size(), static_cast<size_t>(kLongListingLines));
  EXPECT_FALSE(trashed.empty()) << "the change was seen during the scan";
  for (const std::string& line : kept) ASSERT_EQ(line, FoundEntry());
  for (const std::string& line : trashed) ASSERT_EQ(line, entry);
  EXPECT_TRUE(guard.Unchanged());
}

INSTANTIATE_TEST_SUITE_P(Faults, DownloadDirectoryChangesDuringScan,
                         ::testing::Values(DirectoryChangeCase{"Removed", true},
                                           DirectoryChangeCase{"Renamed", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Oversized and hostile listings ---------------------------------------

std::string Garbage(size_t size) {
  std::mt19937 random(20240704);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

struct HostileCase {
  const char* name;
  std::function<std::string()> listing;
  // What the outputs must hold, given the listing; empty means no check.
  std::function<void(const std::string& listing, const std::string& kept, const std::string& trashed)> check;
};

class HostileListing : public ::testing::TestWithParam<HostileCase> {};

// Memory stays far below what the sanitizers need anyway: a reader that
// gathered a whole file per line or doubled it again would pass a gigabyte.
constexpr long kMemoryBoundKb = 1024 * 1024;

TEST_P(HostileListing, EndsWithTheSummaryInBoundedMemory) {
  Board board(GetParam().listing());
  ListingGuard guard(board.Listing());

  Outcome outcome = Spawn(board.dir.root, {});

  EXPECT_EQ(outcome.exitStatus, 0) << "signal " << outcome.signal << "\n" << outcome.out.substr(0, 2000);
  EXPECT_NE(outcome.out.find("Done!"), std::string::npos);
  EXPECT_LT(outcome.maxRssKb, kMemoryBoundKb);
  if (GetParam().check) {
    GetParam().check(guard.bytes, ReadFile(board.Path("NEWLIST.LST")), ReadFile(board.Path("NOTFOUND.TXT")));
  }
  EXPECT_TRUE(guard.Unchanged());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HostileListing,
    ::testing::Values(
        HostileCase{"TwentyMegabyteLine",
                    [] { return Entry("BIG.ZIP", std::string(20 << 20, 'x')) + "\r\n"; },
                    [](const std::string& listing, const std::string& kept, const std::string& trashed) {
                      EXPECT_EQ(kept, "");
                      EXPECT_LE(trashed.size(), listing.size()) << "a line is never written longer";
                    }},
        // A lone LF ends no line, so this is one unfinished line: it is
        // not handled and nothing is written.
        HostileCase{"MillionLinesWithoutLineEnd",
                    [] {
                      std::string line = Entry("LF.ZIP") + "\n";
                      std::string bytes;
                      bytes.reserve(line.size() * 1000000);
                      for (int i = 0; i < 1000000; ++i) bytes += line;
                      return bytes;
                    },
                    [](const std::string&, const std::string& kept, const std::string& trashed) {
                      EXPECT_EQ(kept, "");
                      EXPECT_EQ(trashed, "");
                    }},
        HostileCase{"BinaryGarbage", [] { return Garbage(4 << 20); }, {}},
        HostileCase{"GarbageLinesOfEveryLength",
                    [] {
                      std::string random = Garbage(1 << 20), bytes;
                      for (size_t i = 0, length = 32; i + length < random.size(); i += length, ++length) {
                        std::string line = random.substr(i, length);
                        for (char& c : line)
                          if (c == '\r' || c == 26) c = '.';
                        bytes += line + "\r\n";
                        if (length > 4000) length = 32;
                      }
                      return bytes;
                    },
                    [](const std::string& listing, const std::string& kept, const std::string& trashed) {
                      EXPECT_LE(kept.size() + trashed.size(), listing.size() + listing.size() / 32);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// NUL bytes in every field. A NUL never matches a host name, so a name
// with one inside is missing even though its part before the NUL exists;
// trailing NULs are filled out like blanks.
TEST(Faults, NulBytesEverywhere) {
  const std::string nul(1, '\0');
  const std::string trailingNuls = "FOUND.ZIP" + std::string(3, '\0') + "      123" + kRest + nul + nul;
  const std::string description = " " + std::string(5, '\0') + " a description full of NULs " + nul + nul;
  const std::string nulInside = Entry("FOUND" + nul + ".ZIP");
  const std::string allNuls = std::string(12, '\0') + std::string(9, '\0') + std::string(20, '\0');
  Board board(trailingNuls + "\r\n" + description + "\r\n" + nulInside + "\r\n" + allNuls + "\r\n");
  WriteFile(board.Path("FILES1/FOUND"), "a file named like the part before the NUL");
  ListingGuard guard(board.Listing());

  ProcessResult result = RunLstchk(board.dir.root, {});

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(ReadFile(board.Path("NEWLIST.LST")), FoundEntry(kRest + nul + nul) + "\r\n");
  EXPECT_EQ(ReadFile(board.Path("NOTFOUND.TXT")), description + "\r\n" + nulInside + "\r\n" + allNuls + "\r\n");
  EXPECT_TRUE(guard.Unchanged());
}

// Names that travel to the screen carry an escape sequence that would set
// the terminal's title: it must arrive as glyphs, never as the sequence.
TEST(Faults, EscapeSequencesInNamesAreShownNotObeyed) {
  const std::string hostile = "\x1b]2;PWNED\x07";
  Board board(Repeated(Entry(hostile), 20000));
  ListingGuard guard(board.Listing());

  PtyOutcome outcome = RunInPty(board.dir.root, {"LISTING.LST", "NEW" + hostile + ".LST"});

  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_NE(outcome.terminal.find("PWNED"), std::string::npos) << "the name is shown";
  EXPECT_EQ(outcome.terminal.find("\x1b]2;"), std::string::npos) << "the sequence reached the terminal";
  EXPECT_EQ(outcome.terminal.find('\x07'), std::string::npos) << "a BEL from a name reached the terminal";
  EXPECT_TRUE(outcome.modesRestored);
  EXPECT_TRUE(guard.Unchanged());
}

// --- Signals ------------------------------------------------------------

class SignalDuringScan : public ::testing::TestWithParam<int> {};

// The signal ends the program with its default action after the terminal
// is restored; every line written by then is in the trash file, which
// takes the missing entries exactly as read.
TEST_P(SignalDuringScan, TerminalRestoredAndLinesKept) {
  const std::string listing = Repeated(Entry("MISSING.ZIP"), kLongListingLines);
  Board board(listing);
  ListingGuard guard(board.Listing());
  const std::string trashPath = board.Path("NOTFOUND.TXT");
  off_t seenBeforeSignal = 0;
  bool sent = false;

  PtyOutcome outcome = RunInPty(board.dir.root, {}, [&](pid_t pid, const std::string&, int) {
    if (!sent && SizeOf(trashPath) > 0) {
      seenBeforeSignal = SizeOf(trashPath);
      kill(pid, GetParam());
      sent = true;
    }
  });

  ASSERT_TRUE(sent);
  EXPECT_EQ(outcome.signal, GetParam()) << "exit status " << outcome.exitStatus;
  EXPECT_TRUE(outcome.modesRestored);
  const std::string trash = ReadFile(trashPath);
  EXPECT_GE(static_cast<off_t>(trash.size()), seenBeforeSignal);
  EXPECT_LT(trash.size(), listing.size()) << "the scan was stopped in the middle";
  EXPECT_TRUE(StartsWith(listing, trash));
  EXPECT_TRUE(guard.Unchanged());
}

INSTANTIATE_TEST_SUITE_P(Faults, SignalDuringScan, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGHUP"); });

// Ctrl-C typed at a setup prompt is the break: the program ends by SIGINT
// and the terminal gets its modes back.
TEST(Faults, BreakAtSetupPromptRestoresTheTerminal) {
  TempDir dir;
  bool countTyped = false, breakTyped = false;

  PtyOutcome outcome = RunInPty(dir.root, {}, [&](pid_t, const std::string& seen, int master) {
    if (!countTyped && seen.find("download directories") != std::string::npos) {
      countTyped = write(master, "2\r", 2) == 2;
    } else if (countTyped && !breakTyped && seen.find("Directory path #1") != std::string::npos) {
      breakTyped = write(master, "\x03", 1) == 1;
    }
  });

  ASSERT_TRUE(breakTyped) << outcome.terminal;
  EXPECT_EQ(outcome.signal, SIGINT) << "exit status " << outcome.exitStatus;
  EXPECT_TRUE(outcome.modesRestored);
}

// --- The end of the standard input at each setup prompt -------------------

struct SetupInputCase {
  const char* name;
  std::string input;
  bool kept;  // only a confirmed dialog keeps LSTCHK.CNF
};

class SetupInputEnds : public ::testing::TestWithParam<SetupInputCase> {};

TEST_P(SetupInputEnds, LeavesNoPartialSettingsFile) {
  TempDir dir;
  ProcessResult result = RunLstchk(dir.root, {}, GetParam().input);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(PathExists(dir.Path("LSTCHK.CNF")), GetParam().kept) << result.out;
}

const std::string kAnswers = "2\nfiles1\nfiles2\nlisting.lst\nnew.lst\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, SetupInputEnds,
    ::testing::Values(SetupInputCase{"AtCount", "", false}, SetupInputCase{"InCount", "2", false},
                      SetupInputCase{"AtFirstDirectory", "2\n", false},
                      SetupInputCase{"InFirstDirectory", "2\nfil", false},
                      SetupInputCase{"AtSecondDirectory", "2\nfiles1\n", false},
                      SetupInputCase{"AtListing", "2\nfiles1\nfiles2\n", false},
                      SetupInputCase{"AtNewListing", "2\nfiles1\nfiles2\nlisting.lst\n", false},
                      SetupInputCase{"AtConfirmation", kAnswers, false},
                      SetupInputCase{"AfterUnclearAnswers", kAnswers + "maybe\n\n", false},
                      SetupInputCase{"ConfirmedWithoutLineEnd", kAnswers + "y", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lstchk::testing
