// Download directories that the lookups cannot use as they are: told after
// the summary, one line per directory in settings order, and exit status 1.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "run/e2e_posix_support.h"

namespace lstchk::testing {
namespace {

namespace fs = std::filesystem;

const std::string kFound = Entry("UTIL.ZIP", "1");
const std::string kMissing = Entry("GONE.ZIP", "1");

std::string Searched(const std::string& dir, const std::string& reason) {
  return OnStream("WARNING: download directory " + dir + " cannot be searched: " + reason +
                  "; no entry was found in it.\r\n");
}

// A typo, a file where a directory should be and a link to nowhere: each is
// told with the system's words; the usable directory still gives its file,
// and a listing with no entry for a directory does not hide it.
// A loop of links and a name too long for the host have reasons of their
// own.
TEST(DownloadDirectories, ThatCannotBeSearchedAreToldInSettingsOrder) {
  Board board;
  const std::string tooLong(300, 'L');
  board.WriteSettings(CrLf({"7", "FILES\\UTISL\\", "DL1\\", "NOTADIR\\", "GONE\\", "LOOP\\",
                            tooLong + "\\", "DL2\\", "master.fms", "NEW.FMS"}));
  board.AddFile("dl1/util.zip", 7);
  board.Write("notadir", "");
  ASSERT_EQ(symlink("nowhere", board.Path("gone").c_str()), 0);
  ASSERT_EQ(symlink("loop", board.Path("loop").c_str()), 0);
  board.WriteListing(CrLf({kFound, kMissing}));
  ProcessResult result = board.RunEnding(1);
  EXPECT_EQ(result.out, SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {2, 1, 1}) +
                            Searched("FILES\\UTISL\\", "No such file or directory") +
                            Searched("NOTADIR\\", "Not a directory") +
                            Searched("GONE\\", "No such file or directory") +
                            Searched("LOOP\\", "Too many levels of symbolic links") +
                            Searched(tooLong + "\\", "File name too long"));
  EXPECT_EQ(board.Read("NEW.FMS"), CrLf({Entry("UTIL.ZIP", "7")}));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({kMissing}));

  board.WriteListing("");
  result = board.RunEnding(1);
  EXPECT_NE(result.out.find(Searched("FILES\\UTISL\\", "No such file or directory")),
            std::string::npos);
}

// A directory that holds no regular file when the check begins is what a
// disk that is not mounted leaves: told among the directory lines, in slot
// order, for each slot that names it, also behind a prefix that ends in a
// name part. Subdirectories, a FIFO and a dangling link are no files; a
// link to a file is one.
TEST(DownloadDirectories, ThatHoldNoFilesAreTold) {
  Board board;
  board.WriteSettings(CrLf({"6", "DL1\\", "EMPTY\\", "GONE\\", "EMPTY\\", "EMPTY\\PRE", "LINKS\\",
                            "master.fms", "NEW.FMS"}));
  board.AddFile("dl1/util.zip", 7);
  fs::create_directories(board.Path("empty/sub"));
  board.AddFile("empty/sub/deeper.zip", 1);
  ASSERT_EQ(mkfifo(board.Path("empty/fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("nowhere", board.Path("empty/dangling").c_str()), 0);
  fs::create_directories(board.Path("links"));
  ASSERT_EQ(symlink("../dl1/util.zip", board.Path("links/util.zip").c_str()), 0);
  board.WriteListing(CrLf({kFound, kMissing}));

  ProcessResult result = board.RunEnding(1);

  const auto empty = [](const std::string& dir) {
    return OnStream("WARNING: download directory " + dir +
                    " holds no files (a disk that is not mounted?); no entry was found in "
                    "it.\r\n");
  };
  EXPECT_EQ(result.out, SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {2, 1, 1}) +
                            empty("EMPTY\\") + Searched("GONE\\", "No such file or directory") +
                            empty("EMPTY\\") + empty("EMPTY\\PRE"));
  EXPECT_NE(result.err.find("lstchk: WARNING: download directory EMPTY\\ holds no files"),
            std::string::npos);
}

// A directory that cannot even be searched (mode 0000, for a user who is
// not its owner) yields no name at all, not even in its exact case: it is
// told so, not as one whose exact names were found.
TEST(DownloadDirectories, ThatCannotBeSearchedByTheUserAreToldSo) {
  if (getuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv to run as another user";
  Board board;
  board.AddFile("dl1/util.zip", 7);
  board.AddFile("dl2/gone.zip", 3);
  board.WriteListing(CrLf({Entry("util.zip", "1"), Entry("gone.zip", "1")}));
  const FileState before = StateOf(board.Path(board.listingFile));
  ASSERT_EQ(std::system(("chown -R 65534:65534 '" + board.Path() + "'").c_str()), 0);
  ASSERT_EQ(chmod(board.Path("dl2").c_str(), 0), 0);
  const std::string command = "cd '" + board.Path() +
                              "' && setpriv --reuid=65534 --regid=65534 --clear-groups '" +
                              LSTCHK_BINARY + "' </dev/null >out.txt 2>/dev/null";
  const int status = std::system(command.c_str());
  chmod(board.Path("dl2").c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(board.ListingKept(before));
  EXPECT_EQ(board.Read("out.txt"), SummaryText("master.fms", "NEW.FMS", "NOTFOUND.TXT", {2, 1, 1}) +
                                       Searched("DL2\\", "Permission denied"));
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), CrLf({Entry("gone.zip", "1")}));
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

}  // namespace
}  // namespace lstchk::testing
