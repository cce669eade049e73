// lstchk-replace run as a hostile user on the board would have it run: at
// the same time as another run, with links planted under the names it
// uses, with names that clash, and across file systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "replace/replace_support.h"

namespace lstchk::testing {
namespace {

namespace fs = std::filesystem;

// What a writer puts into the FIFO, waiting at most two minutes for it, so
// that a run that never gets there fails the test instead of hanging it.
std::string ReadLine(const std::string& fifo) {
  int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  pollfd ready{fd, POLLIN, 0};
  char buffer[64];
  const ssize_t n = fd >= 0 && poll(&ready, 1, 120000) == 1 ? read(fd, buffer, sizeof buffer) : -1;
  if (fd >= 0) close(fd);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

void WriteLine(const std::string& fifo, const std::string& line) {
  int fd = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  close(fd);
}

RunOptions ReplaceOptionsFor(const Board& board, const std::vector<std::string>& arguments,
                             const std::string& lstchk) {
  RunOptions options;
  options.program = LSTCHK_REPLACE_BINARY;
  options.environment = {"LSTCHK=" + lstchk};
  options.directory = board.Path();
  options.arguments = arguments;
  options.hangGuard = std::chrono::minutes(2);
  return options;
}

// A second run while the first one's check goes on: refused at once with
// --wait=0, or done after the first with a wait; the listing is whole.
TEST(ReplaceAttack, TwoRunsAtOnceTakeTurns) {
  Board board;
  FillBoard(board, 200, 0);
  TempDir side;
  const std::string started = side.Path("started"), go = side.Path("go");
  ASSERT_EQ(mkfifo(started.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
  const std::string held =
      WriteStandIn(board, "held",
                   "echo started >" + started + "\nread x <" + go + "\nexec \"$real\" \"$@\"\n");
  const std::string expected = board.Read("master.fms");
  const RunOptions first = ReplaceOptionsFor(board, {"master.fms", "NEW.FMS"}, held);
  Child firstRun = StartLstchk(first);
  ASSERT_EQ(ReadLine(started), "started\n");

  const FileState listing = StateOf(board.Path("master.fms"));
  const ProcessResult refused = RunReplace(board, {"--wait=0", "master.fms", "NEW.FMS"});
  EXPECT_EQ(refused.exitStatus, 5);
  EXPECT_EQ(refused.err, "lstchk-replace: another lstchk-replace holds the lock of " +
                             fs::canonical(board.Path()).string() +
                             " (waited 0 s); master.fms was left as it is.\n");
  EXPECT_TRUE(board.ListingKept(listing));

  const RunOptions third =
      ReplaceOptionsFor(board, {"--wait=120", "master.fms", "NEW.FMS"}, LSTCHK_BINARY);
  Child thirdRun = StartLstchk(third);
  WriteLine(go, "go\n");
  const ProcessResult firstDone = FinishLstchk(firstRun, first);
  const ProcessResult thirdDone = FinishLstchk(thirdRun, third);
  EXPECT_EQ(firstDone.exitStatus, 0) << firstDone.err;
  EXPECT_EQ(thirdDone.exitStatus, 0) << thirdDone.err;
  EXPECT_EQ(board.Read("master.fms"), expected);  // every entry found: the same bytes, no NUL
  EXPECT_EQ(GenerationsIn(board.Path(), "master.fms").size(), 2u);
}

// Links planted under the outputs and the temporary are refused and their
// targets left alone; one planted as LISTING.old is replaced, not followed,
// and an output that is a hard link to another file is made anew.
TEST(ReplaceAttack, PlantedLinksAreNeverFollowed) {
  struct Case {
    const char* planted;
    int status;
    bool hard = false;
  } cases[] = {{"NEW.FMS", 2},        {"NOTFOUND.TXT", 2},  {"master.fms.old.tmp", 2},
               {"master.fms.old", 0}, {"NEW.FMS", 0, true}, {"NOTFOUND.TXT", 0, true}};
  for (const Case& c : cases) {
    Board board;
    FillBoard(board, 10, 0);
    // The victim on the board's file system, so that a hard link to it can
    // be made.
    const std::string victim = board.Path("dl2/victim");
    WriteFile(victim, "the victim's bytes");
    chmod(victim.c_str(), 0600);
    if (c.hard) {
      fs::create_hard_link(victim, board.Path(c.planted));
      const ProcessResult run = RunReplace(board, {"master.fms", "NEW.FMS"});
      EXPECT_EQ(run.exitStatus, 0) << c.planted << run.err;
      EXPECT_EQ(ReadFile(victim), "the victim's bytes") << c.planted;
      continue;
    }
    fs::create_symlink(victim, board.Path(c.planted));
    const FileState listing = StateOf(board.Path("master.fms"));
    const ProcessResult run = RunReplace(board, {"master.fms", "NEW.FMS"});
    EXPECT_EQ(run.exitStatus, c.status) << c.planted << run.err;
    EXPECT_EQ(ReadFile(victim), "the victim's bytes") << c.planted;
    struct stat st {};
    ASSERT_EQ(stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << c.planted;
    EXPECT_TRUE(fs::is_symlink(board.Path(c.planted))) << c.planted;
    if (c.status == 0) {
      EXPECT_EQ(fs::read_symlink(board.Path(c.planted)),
                GenerationsIn(board.Path(), "master.fms")[0]);
      continue;
    }
    EXPECT_TRUE(board.ListingKept(listing)) << c.planted;
    EXPECT_FALSE(fs::is_symlink(board.Path("master.fms")));
    EXPECT_TRUE(GenerationsIn(board.Path(), "master.fms").empty()) << c.planted;
    EXPECT_NE(run.err.find(std::string(c.planted) == "master.fms.old.tmp" ? "is in the way"
                                                                          : "is a symbolic link"),
              std::string::npos)
        << run.err;
  }
}

// A name that is the listing's, one of its generations, its .old, a
// temporary, or another output's, is refused before anything runs.
TEST(ReplaceAttack, NamesThatClashAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"master.fms", "NEW.FMS", "master.fms.old"},
      {"master.fms", "master.fms.old", "NOTFOUND.TXT"},
      {"master.fms", "NEW.FMS", "master.fms.old.tmp"},
      {"master.fms", "MASTER.FMS", "NOTFOUND.TXT"},
      {"master.fms", "NEW.FMS", "master.fms.2027-01-04"},
      {"master.fms", "NEW.FMS", "NEW.FMS"},
      {"master.fms", "NOTFOUND.TXT.2026-12-31-2", "NOTFOUND.TXT"},
      {"master.fms", "NEW.FMS", "./sub/../master.fms"},
  };
  for (const auto& names : cases) {
    Board board;
    FillBoard(board, 10, 0);
    fs::create_directories(board.Path("sub"));
    board.Write("master.fms.old", "the old script's copy");
    const FileState listing = StateOf(board.Path("master.fms"));
    const auto before = NamesIn(board.Path());
    const ProcessResult run = RunReplace(board, names);
    EXPECT_EQ(run.exitStatus, 2) << names[1] << " " << names[2];
    EXPECT_NE(run.err.find("cannot be"), std::string::npos) << run.err;
    EXPECT_TRUE(board.ListingKept(listing));
    EXPECT_EQ(NamesIn(board.Path()), before) << names[1] << " " << names[2];
    EXPECT_EQ(board.Read("master.fms.old"), "the old script's copy");
  }
}

// A folder of its own on another file system than the board's (/dev/shm,
// a tmpfs, against the scratch directories'), or none.
struct OtherFileSystem {
  OtherFileSystem() {
    char name[] = "/dev/shm/lstchk-replace-XXXXXX";
    if (mkdtemp(name) != nullptr) path = name;
  }
  OtherFileSystem(const OtherFileSystem&) = delete;
  OtherFileSystem& operator=(const OtherFileSystem&) = delete;
  ~OtherFileSystem() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  bool ApartFrom(const std::string& other) const {
    struct stat here {
    }, there{};
    return !path.empty() && stat(path.c_str(), &here) == 0 && stat(other.c_str(), &there) == 0 &&
           here.st_dev != there.st_dev;
  }
  std::string path;
};

// The listing reached through a link (its folder's or its own) onto
// another file system is refused: it could only be copied, not renamed.
TEST(ReplaceAttack, AListingOnAnotherFileSystemIsNotCopiedOver) {
  Board board;
  FillBoard(board, 10, 0);
  OtherFileSystem other;
  if (!other.ApartFrom(board.Path())) GTEST_SKIP() << "no second file system in /dev/shm";
  fs::copy_file(board.Path("master.fms"), other.path + "/master.fms");
  fs::remove(board.Path("master.fms"));
  fs::create_directory_symlink(other.path, board.Path("bbs"));
  fs::create_symlink(other.path + "/master.fms", board.Path("master.fms"));
  const std::string listing = ReadFile(other.path + "/master.fms");
  for (const char* name : {"bbs/master.fms", "master.fms"}) {
    const ProcessResult run = RunReplace(board, {name, "NEW.FMS"});
    EXPECT_EQ(run.exitStatus, 2) << name;
    EXPECT_NE(run.err.find("NEW.FMS is on another file system than " + other.path + "/master.fms"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(other.path + "/master.fms"), listing);
    EXPECT_EQ(NamesIn(other.path), std::vector<std::string>{"master.fms"});
  }
}

// A listing that is a link on the same file system has its target
// replaced, and stays a link; the run says so.
TEST(ReplaceAttack, AListingThatIsALinkHasItsTargetReplaced) {
  Board board;
  FillBoard(board, 9, 1);
  fs::create_directories(board.Path("real"));
  fs::rename(board.Path("master.fms"), board.Path("real/master.fms"));
  fs::create_symlink("real/master.fms", board.Path("master.fms"));
  const ProcessResult run = RunReplace(board, {"--max-drop=all", "master.fms", "NEW.FMS"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string real = fs::canonical(board.Path("real/master.fms")).string();
  EXPECT_NE(run.out.find("lstchk-replace: master.fms is a link: its target " + real +
                         " is what gets replaced, and master.fms stays a link to it."),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(fs::is_symlink(board.Path("master.fms")));
  EXPECT_EQ(board.Read("real/master.fms").find("M1009.ZIP"), std::string::npos);
  EXPECT_EQ(GenerationsIn(board.Path("real"), "master.fms").size(), 1u);
  EXPECT_TRUE(fs::is_symlink(board.Path("real/master.fms.old")));
}

}  // namespace
}  // namespace lstchk::testing
