// Full disks, end to end with the built program: an output on a full disk
// is told as incomplete, the other output is whole, and a standard output
// that fails changes none of the files. The listing is left as it was.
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

namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace lstchk::testing
