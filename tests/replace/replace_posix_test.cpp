#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "replace/replace_support.h"

namespace lstchk::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kStatus[] = "exit status";

// What a refused run leaves: the listing's bytes and time, and no other
// name in the board than before (the outputs lstchk writes aside).
struct Untouched {
  const Board& board;
  FileState listing = StateOf(board.Path(board.listingFile));
  std::vector<std::string> names = NamesIn(board.Path());

  void Check(const std::string& label) const {
    EXPECT_TRUE(board.ListingKept(listing)) << label;
    std::vector<std::string> now = NamesIn(board.Path());
    std::erase_if(now, [&](const std::string& n) {
      return std::find(names.begin(), names.end(), n) == names.end() &&
             (n == "NEW.FMS" || n == "NOTFOUND.TXT");
    });
    EXPECT_EQ(now, names) << label;
  }
};

// The usage text that cannot be written is told on the standard error,
// with a status that is not the one of a replacement.
TEST(ReplaceRun, AHelpTextThatCannotBeWrittenIsTold) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const TempDir dir;
  RunOptions options;
  options.program = LSTCHK_REPLACE_BINARY;
  options.directory = dir.root;
  options.arguments = {"--help"};
  options.stdoutFd = full;
  options.hangGuard = std::chrono::minutes(2);
  const ProcessResult result = RunLstchk(options);
  close(full);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.err, "lstchk-replace: standard output: cannot write: No space left on device\n");
}

// A whole run: the new listing in place with the old one's mode, the old
// listing and the trash kept as the day's generations, LISTING.old a link
// to the old one, and the outputs' names free again but for the trash.
TEST(ReplaceRun, AWholeRunPutsTheNewListingInPlaceAndKeepsTheOld) {
  Board board;
  FillBoard(board, 99, 1);
  chmod(board.Path("master.fms").c_str(), 0640);
  const std::string old = board.Read("master.fms");
  const ProcessResult run = RunReplace(board, {"master.fms", "NEW.FMS"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("Entries checked: 100; found: 99 (updated: 0); not found: 1."),
            std::string::npos)
      << run.out;
  const auto listings = GenerationsIn(board.Path(), "master.fms");
  const auto trashes = GenerationsIn(board.Path(), "NOTFOUND.TXT");
  ASSERT_EQ(listings.size(), 1u);
  ASSERT_EQ(trashes.size(), 1u);
  EXPECT_EQ(trashes[0], "NOTFOUND.TXT" + listings[0].substr(10));
  EXPECT_NE(run.out.find("lstchk-replace: master.fms is the new listing; the old one is " +
                         listings[0] +
                         " (master.fms.old links to it); look over NOTFOUND.TXT (kept as " +
                         trashes[0] + ") for the entries dropped.\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(board.Read(listings[0]), old);
  EXPECT_EQ(fs::read_symlink(board.Path("master.fms.old")), listings[0]);
  EXPECT_EQ(board.Read("NOTFOUND.TXT"), board.Read(trashes[0]));
  EXPECT_NE(board.Read("NOTFOUND.TXT").find("M1099.ZIP"), std::string::npos);
  EXPECT_EQ(board.Read("master.fms").find("M1099.ZIP"), std::string::npos);
  EXPECT_NE(board.Read("master.fms").find("F1098.ZIP"), std::string::npos);
  EXPECT_EQ(StateOf(board.Path("master.fms")).exists, true);
  struct stat st {};
  ASSERT_EQ(stat(board.Path("master.fms").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(board.Exists("NEW.FMS"));
}

// The limit on the entries dropped, read from lstchk's counts line.
TEST(ReplaceRun, MoreEntriesNotFoundThanTheLimitLeaveTheListing) {
  struct Case {
    int found, missing;
    std::vector<std::string> options;
    int status;
    std::string refusal;
  } cases[] = {
      {94,
       6,
       {},
       3,
       "lstchk-replace: 6 of 100 entries (6 %) are not found, more than --max-drop=5%; "
       "master.fms was left as it is.\n"},
      {95, 5, {}, 0, ""},
      {94, 6, {"--max-drop=all"}, 0, ""},
      {0, 3, {"--max-drop=all"}, 0, ""},
      {94, 6, {"--max-drop=6"}, 0, ""},
      {94,
       6,
       {"--max-drop=5"},
       3,
       "lstchk-replace: 6 of 100 entries (6 %) are not found, more than --max-drop=5; "
       "master.fms was left as it is.\n"},
      {97,
       3,
       {"--max-drop=2%"},
       3,
       "lstchk-replace: 3 of 100 entries (3 %) are not found, more than --max-drop=2%; "
       "master.fms was left as it is.\n"},
  };
  for (const Case& c : cases) {
    Board board;
    FillBoard(board, c.found, c.missing);
    const Untouched before{board};
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"master.fms", "NEW.FMS"});
    const ProcessResult run = RunReplace(board, args);
    const std::string label =
        std::to_string(c.missing) + " missing " + ::testing::PrintToString(c.options);
    EXPECT_EQ(run.exitStatus, c.status) << label << run.err;
    if (c.status == 0) {
      EXPECT_EQ(GenerationsIn(board.Path(), "master.fms").size(), 1u) << label;
      continue;
    }
    EXPECT_EQ(run.err, c.refusal) << label;
    before.Check(label);
  }
}

// Any status of lstchk but 0 is passed on, and nothing is replaced.
TEST(ReplaceRun, AnIncompleteCheckLeavesTheListing) {
  Board board;
  FillBoard(board, 20, 0);
  const std::string whole = board.Read("master.fms");
  std::string listing = whole;
  listing.insert(listing.find("F1010"), "\r\n");  // an empty line stops the check
  board.WriteListing(listing);
  const std::string exits = WriteStandIn(board, "exits", "exit 130\n");
  const std::string silent = WriteStandIn(board, "silent", "\"$real\" \"$@\" >/dev/null\n");
  const Untouched before{board};
  const ProcessResult run = RunReplace(board, {"--max-drop=all", "master.fms", "NEW.FMS"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(
      run.err.find("lstchk-replace: lstchk ended with status 1; master.fms was left as it is."),
      std::string::npos)
      << run.err;
  before.Check("cut");

  board.WriteListing(whole);
  const Untouched wholeBefore{board};
  const ProcessResult broken = RunReplace(board, {"master.fms", "NEW.FMS"}, exits);
  EXPECT_EQ(broken.exitStatus, 130);
  wholeBefore.Check("130");
  const ProcessResult none = RunReplace(board, {"master.fms", "NEW.FMS"}, board.Path("none"));
  EXPECT_EQ(none.exitStatus, 2);
  EXPECT_NE(none.err.find("lstchk cannot be run: No such file or directory"), std::string::npos)
      << none.err;
  const ProcessResult uncounted = RunReplace(board, {"master.fms", "NEW.FMS"}, silent);
  EXPECT_EQ(uncounted.exitStatus, 2);
  EXPECT_NE(uncounted.err.find("no counts line"), std::string::npos) << uncounted.err;
  wholeBefore.Check("no counts");
}

// A disk that did not mount leaves its download directory empty: lstchk
// tells it with status 1, and even --max-drop=all replaces nothing.
TEST(ReplaceRun, AnEmptyDownloadDirectoryLeavesTheListing) {
  Board board;
  FillBoard(board, 10, 0);
  fs::remove_all(board.Path("dl1"));
  fs::create_directories(board.Path("dl1"));
  const Untouched before{board};
  const ProcessResult run = RunReplace(board, {"--max-drop=all", "master.fms", "NEW.FMS"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("holds no files"), std::string::npos) << run.err;
  EXPECT_NE(
      run.err.find("lstchk-replace: lstchk ended with status 1; master.fms was left as it is."),
      std::string::npos)
      << run.err;
  before.Check("empty dl1");
}

// An upload added to the listing after lstchk read it: the last look sees
// it and nothing is replaced.
TEST(ReplaceRun, AListingChangedDuringTheCheckIsNotReplaced) {
  Board board;
  FillBoard(board, 30, 0);
  const std::string appends = WriteStandIn(
      board, "appends",
      "\"$real\" \"$@\"; s=$?\nprintf 'NEWUP.ZIP 3 just uploaded\\r\\n' >>\"$2\"\nexit $s\n");
  const ProcessResult run = RunReplace(board, {"master.fms", "NEW.FMS"}, appends);
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_NE(run.err.find("master.fms changed while it was checked"), std::string::npos) << run.err;
  EXPECT_NE(board.Read("master.fms").find("NEWUP.ZIP"), std::string::npos);
  EXPECT_TRUE(GenerationsIn(board.Path(), "master.fms").empty());
  EXPECT_TRUE(GenerationsIn(board.Path(), "NOTFOUND.TXT").empty());
  EXPECT_FALSE(board.Exists("master.fms.old"));
}

// A listing that is a link, pointed at another file while lstchk runs:
// lstchk read that one, so the first one is not replaced with its check.
TEST(ReplaceRun, AListingLinkRepointedDuringTheCheckIsNotReplaced) {
  Board board;
  FillBoard(board, 30, 0);
  fs::create_directories(board.Path("real"));
  fs::rename(board.Path("master.fms"), board.Path("real/a.fms"));
  board.Write("real/b.fms", CrLf({Entry("F1000.ZIP", "3")}));
  fs::create_symlink("real/a.fms", board.Path("master.fms"));
  const std::string repoints =
      WriteStandIn(board, "repoints", "ln -sfn real/b.fms master.fms\nexec \"$real\" \"$@\"\n");
  const std::string a = board.Read("real/a.fms");
  const ProcessResult run = RunReplace(board, {"master.fms", "NEW.FMS"}, repoints);
  EXPECT_EQ(run.exitStatus, 4) << run.err;
  EXPECT_EQ(board.Read("real/a.fms"), a);
  EXPECT_TRUE(GenerationsIn(board.Path("real"), "a.fms").empty());
}

// Ten runs with --keep=3: the three newest generations of each file stay,
// with older ones of the exact form deleted and look-alikes left alone.
TEST(ReplaceRun, GenerationsPastKeepAreDeleted) {
  Board board;
  FillBoard(board, 10, 0);
  const std::vector<std::string> others = {"master.fms.2001-01-01.bak", "master.fms.old.2001-01-01",
                                           "master.fms.2001-1-01", "NOTFOUND.TXT.bak"};
  for (const std::string& name : others) board.Write(name, "keep");
  board.Write("master.fms.2001-01-01", "oldest");
  std::vector<std::string> listings;
  for (int run = 0; run < 10; ++run) {
    const ProcessResult result = RunReplace(board, {"--keep=3", "master.fms", "NEW.FMS"});
    ASSERT_EQ(result.exitStatus, 0) << run << result.err;
    listings = GenerationsIn(board.Path(), "master.fms");
  }
  ASSERT_EQ(listings.size(), 3u);
  EXPECT_EQ(listings[0].substr(listings[0].size() - 2), "-8");
  EXPECT_EQ(listings[2].substr(listings[2].size() - 3), "-10");
  EXPECT_EQ(GenerationsIn(board.Path(), "NOTFOUND.TXT").size(), 3u);
  EXPECT_EQ(fs::read_symlink(board.Path("master.fms.old")), listings[2]);
  for (const std::string& name : others) EXPECT_EQ(board.Read(name), "keep") << name;
}

// A board folder nothing can be written in (without write permission, or
// for root immutable): a clear refusal, the listing as it was.
TEST(ReplaceRun, AReadOnlyBoardFolderIsRefused) {
  Board board;
  FillBoard(board, 10, 0);
  const Untouched before{board};
  const std::string folder = board.Path();
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  const bool immutable = geteuid() == 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (geteuid() == 0 && !immutable) {
    close(fd);
    GTEST_SKIP() << "root, and the folder cannot be made immutable here";
  }
  if (!immutable) chmod(folder.c_str(), 0555);
  const ProcessResult run = RunReplace(board, {"master.fms", "NEW.FMS"});
  if (immutable) {
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  close(fd);
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err.find("lstchk-replace: NEW.FMS: cannot create: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("; master.fms was left as it is.\n"), std::string::npos) << run.err;
  before.Check("read-only");
}

// Names with blanks and a leading dash, after --, reach lstchk and every
// generation whole.
TEST(ReplaceRun, NamesWithBlanksAndALeadingDash) {
  Board board;
  FillBoard(board, 10, 0);
  fs::rename(board.Path("master.fms"), board.Path("-the list.fms"));
  board.listingFile = "-the list.fms";
  const ProcessResult run = RunReplace(board, {"--", "-the list.fms", "-new list", "-gone t"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(GenerationsIn(board.Path(), "-the list.fms").size(), 1u);
  EXPECT_EQ(GenerationsIn(board.Path(), "-gone t").size(), 1u);
  EXPECT_TRUE(fs::is_symlink(board.Path("-the list.fms.old")));
  EXPECT_FALSE(board.Exists("-new list"));
}

}  // namespace
}  // namespace lstchk::testing
