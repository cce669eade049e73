// Names that are no regular file (FIFOs, devices, links) and files and
// directories that refuse, end to end with the built program: none is
// opened as a file, each refusal is told, and the listing is left as it
// was.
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

#include "run/faults_posix_support.h"

namespace lstchk::testing {

std::string AccessDeniedWords() { return "Permission denied"; }
std::string NoSuchDirectoryWords() { return "No such file or directory"; }

namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace lstchk::testing
