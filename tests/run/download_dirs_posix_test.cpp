// Download directories that the lookups cannot use as they are: told after
// the summary, one line per directory in settings order, and exit status 1.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "run/e2e_posix_support.h"

namespace lstchk::testing {
namespace {

const std::string kFound = Entry("UTIL.ZIP", "1");
const std::string kMissing = Entry("GONE.ZIP", "1");

std::string Searched(const std::string& dir, const std::string& reason) {
  return OnStream("WARNING: download directory " + dir + " cannot be searched: " + reason +
                  "; no entry was found in it.\r\n");
}

// A typo, a file where a directory should be and a link to nowhere: each is
// told with the system's words; the usable directory still gives its file,
// and a listing with no entry for a directory does not hide it.
TEST(DownloadDirectories, ThatCannotBeSearchedAreToldInSettingsOrder) {
  Board board;
  board.WriteSettings(CrLf({"5", "FILES\\UTISL\\", "DL1\\", "NOTADIR\\", "GONE\\", "DL2\\",
                            "master.fms", "NEW.FMS"}));
  board.AddFile("dl1/util.zip", 7);
  board.Write("notadir", "");
  ASSERT_EQ(symlink("nowhere", board.Path("gone").c_str()), 0);
  board.WriteListing(CrLf({kFound, kMissing}));
  ProcessResult result = board.RunEnding(1);
  EXPECT_EQ(result.out, SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {2, 1, 1}) +
                            Searched("FILES\\UTISL\\", "No such file or directory") +
                            Searched("NOTADIR\\", "Not a directory") +
                            Searched("GONE\\", "No such file or directory"));
  EXPECT_EQ(board.Read("NEW.FMS"), CrLf({Entry("UTIL.ZIP", "7")}));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({kMissing}));

  board.WriteListing("");
  result = board.RunEnding(1);
  EXPECT_NE(result.out.find(Searched("FILES\\UTISL\\", "No such file or directory")),
            std::string::npos);
}

// While it lives, no descriptor from the given number on can be opened,
// by this process or the programs it starts.
struct DescriptorLimit {
  explicit DescriptorLimit(rlim_t count) {
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit few = saved;
    few.rlim_cur = count;
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved); }
  rlimit saved{};
};

// With no descriptor left for reading a directory, dl1 can be searched but
// not listed (as one with mode 0711 is for another user, which root cannot
// stage): its names are found in their exact case only, and that is told.
// The board's directory cannot be listed either, so DL2\ (dl2 on the disk)
// is not found at all, which is told in its place.
TEST(DownloadDirectories, ThatCannotBeListedAreToldWithTheSystemsWords) {
  Board board;
  board.WriteSettings(CrLf({"2", "dl1/", "DL2\\", "master.fms", "NEW.FMS"}));
  board.AddFile("dl1/util.zip", 7);
  board.AddFile("dl1/gone.zip", 3);
  board.WriteListing(CrLf({Entry("util.zip", "1"), kMissing}));
  const FileState before = StateOf(board.Path(board.listingFile));
  // The standard streams are files opened here, so that the program's
  // descriptors are its standard streams, the listing and the two outputs,
  // and no more can be opened.
  RunOptions options;
  options.directory = board.Path();
  options.stdinFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  options.stdoutFd = open(board.Path("out.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  options.stderrFd = open(board.Path("err.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  // Nothing this process was handed (by the test runner, say) reaches the
  // program.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    if (fd > 2) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  ProcessResult result;
  {
    DescriptorLimit limit(6);
    result = RunLstchk(options);
  }
  for (int fd : {options.stdinFd, options.stdoutFd, options.stderrFd}) close(fd);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(board.ListingKept(before));
  EXPECT_EQ(board.Read("out.txt"),
            SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {2, 1, 1}) +
                OnStream("WARNING: download directory dl1/ cannot be listed: Too many open files; "
                         "only names in their exact case were found in it.\r\n") +
                Searched("DL2\\", "No such file or directory"));
  EXPECT_EQ(board.Read("NEW.FMS"), CrLf({Entry("util.zip", "7")}));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({kMissing}));
}

// The board's own directory is a download directory: the new listing and
// the trash file being written are found too, and measured by the lines
// written to them so far, also while those wait in memory.
TEST(DownloadDirectories, OutputsFoundThereAreMeasuredAsWritten) {
  Board board;
  board.WriteSettings(CrLf({"2", "DL1\\", ".\\", "master.fms", "NEW.FMS"}));
  board.AddFile("dl1/util.zip", 7);
  board.WriteListing(CrLf({kMissing, kFound, Entry("NEW.FMS", "1"), Entry("NOTFOUND.TXT", "1")}));
  board.Run();
  const std::string rebuilt = Entry("UTIL.ZIP", "7");
  const std::string newListing =
      CrLf({rebuilt, Entry("NEW.FMS", std::to_string(rebuilt.size() + 2)),
            Entry("NOTFOUND.TXT", std::to_string(kMissing.size() + 2))});
  EXPECT_EQ(board.Read("NEW.FMS"), newListing);
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({kMissing}));
}

}  // namespace
}  // namespace lstchk::testing
