// The listing and the download directories changed by another program
// while a scan runs, end to end with the built program: the run ends
// normally with what it read, and the listing is left as it was.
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

}  // namespace
}  // namespace lstchk::testing
