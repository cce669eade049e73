// DOS names over what only POSIX file systems hold: names that differ
// only in case, links, FIFOs, a star inside a name, and directories that
// may be searched but not listed.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/host_support.h"
#include "support/temp_dir.h"

namespace lstchk {
namespace {

using testing::HostFiles;

using testing::ExpectNames;
using testing::FirstLine;
using testing::Listed;
using testing::NameCase;
using testing::NameUse;
using testing::PathExists;
using testing::TempDir;
using testing::WriteFile;

TEST(DosNames, ExactMatchFirstElseFirstByBytes) {
  TempDir dir;
  for (const char* name : {"readme.txt", "README.TXT", "ReadMe.txt"})
    WriteFile(dir.Path(name), std::string(name) + "\r\n");
  WriteFile(dir.Path("sub/a"), "lower\r\n");
  WriteFile(dir.Path("SUB/a"), "upper\r\n");
  WriteFile(dir.Path("Sub/a"), "mixed\r\n");
  HostFiles files;
  EXPECT_EQ(FirstLine(files, dir.Path("ReadMe.txt")), "ReadMe.txt");
  EXPECT_EQ(FirstLine(files, dir.Path("readme.txt")), "readme.txt");
  EXPECT_EQ(FirstLine(files, dir.Path("Readme.TXT")), "README.TXT");
  EXPECT_EQ(FirstLine(files, dir.Path("Sub\\A")), "mixed");
  EXPECT_EQ(FirstLine(files, dir.Path("sUB\\A")), "upper");
}

// The spelling shown to the operator: each component the disk holds as the
// disk spells it, by the rules the lookup itself follows, so that the
// spelled name opens the very file the name opens.
TEST(DosNames, SpelledOnDiskNamesTheSameFile) {
  TempDir dir;
  WriteFile(dir.Path("Files/Area1/readme.txt"), "lower\r\n");
  WriteFile(dir.Path("Files/Area1/README.TXT"), "upper\r\n");
  WriteFile(dir.Path("Files/BOTH"), "file\r\n");
  WriteFile(dir.Path("Files/both/x.zip"), "x\r\n");
  mkfifo(dir.Path("Files/pipe").c_str(), 0666);
  struct SpellCase {
    const char* name;  // after the scratch directory
    NameUse use;
    const char* spelled;
  };
  const SpellCase cases[] = {
      {"/FILES/AREA1/readme.txt", NameUse::kReading, "/Files/Area1/readme.txt"},  // exact wins
      {"/FILES\\AREA1/Readme.Txt", NameUse::kReading, "/Files\\Area1/README.TXT"},
      {"//files//area1\\\\readme.TXT", NameUse::kWriting, "//Files//Area1\\\\README.TXT"},
      {"/FILES/BOTH/X.ZIP", NameUse::kReading, "/Files/both/x.zip"},  // a directory, then a file
      {"/FILES/BOTH", NameUse::kReading, "/Files/BOTH"},
      {"/files/area1/../both/", NameUse::kReading, "/Files/Area1/../both/"},
      {"/FILES/PIPE", NameUse::kWriting, "/Files/pipe"},  // a FIFO opens for writing only
      {"/FILES/PIPE", NameUse::kReading, "/Files/PIPE"},
      {"/FILES/NOSUCH/AREA1/README.TXT", NameUse::kWriting, "/Files/NOSUCH/AREA1/README.TXT"},
      {"/FILES/AREA1/NEW.FMS", NameUse::kWriting, "/Files/Area1/NEW.FMS"},
      {"/FILES/AREA1/*.TXT", NameUse::kReading, "/Files/Area1/*.TXT"},
  };
  HostFiles files;
  for (const SpellCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = dir.root + c.name;
    const std::string spelled = SpelledOnDisk(files, name, c.use);
    EXPECT_EQ(spelled, dir.root + c.spelled);
    EXPECT_EQ(FirstLine(files, spelled), FirstLine(files, name));
  }
  // A drive letter and the separators stay; the upper-cased root is
  // spelled as it is.
  std::string root = dir.root;
  std::replace(root.begin(), root.end(), '/', '\\');
  EXPECT_EQ(SpelledOnDisk(files, "c:" + testing::Dos(dir.Path("files/area1/readme.txt")),
                          NameUse::kReading),
            "c:" + root + "\\Files\\Area1\\README.TXT");
  EXPECT_EQ(SpelledOnDisk(files, "", NameUse::kReading), "");
}

TEST(DosNames, OnlyRegularFilesCountAmongLinksAndFifos) {
  TempDir dir;
  WriteFile(dir.Path("d/target"), "t\r\n");
  mkdir(dir.Path("d/Name.Dir").c_str(), 0777);
  mkdir(dir.Path("d/both").c_str(), 0777);
  WriteFile(dir.Path("d/BOTH"), "file\r\n");
  mkfifo(dir.Path("d/pipe").c_str(), 0666);
  symlink("target", dir.Path("d/link").c_str());
  symlink("nowhere", dir.Path("d/dangling").c_str());
  symlink("Name.Dir", dir.Path("d/dirlink").c_str());
  const NameCase cases[] = {
      {"Both", true, "file"}, {"PIPE", false, "error 75"},  // never opened: no hang
      {"LINK", true, "t"},    {"DANGLING", false, "error 53"}, {"DIRLINK", false, "error 75"},
  };
  HostFiles files;
  ExpectNames(files, dir.Path("D\\"), cases);
}

TEST(DosNames, WildcardsSkipWhatIsNoFileAndTakeAStarInADirectoryName) {
  TempDir dir;
  WriteFile(dir.Path("p/we*rd/x.dat"), "");
  mkfifo(dir.Path("p/pipe.fif").c_str(), 0666);
  symlink("nowhere", dir.Path("p/gone.lnk").c_str());
  struct Case {
    const char* pattern;
    bool matches;
  } cases[] = {
      {"*.FIF", false},     {"*.LNK", false},   {"WE*RD\\X.DAT", true},
      {"W*\\X.DAT", false}, {"WE*RD\\*", true},
  };
  HostFiles files;
  for (const Case& c : cases)
    EXPECT_EQ(FileExists(files, dir.Path("P\\") + c.pattern), c.matches) << c.pattern;
}

// A directory that may be searched but not listed is looked into by exact
// paths; a name holding NUL must not stand for the file its first bytes
// name there. Run by an ordinary user (root lists every directory).
TEST(DosNames, ANameWithNulFindsNothingInADirectoryThatCannotBeListed) {
  TempDir dir;
  WriteFile(dir.Path("d/a.zip"), "abc");
  ASSERT_EQ(chmod(dir.Path("").c_str(), 0711), 0);
  ASSERT_EQ(chmod(dir.Path("d").c_str(), 0711), 0);
  ASSERT_EQ(chmod(dir.Path("d/a.zip").c_str(), 0644), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    HostFiles files;
    const std::string plain = dir.Path("d/a.zip");
    const std::string withNul = plain + std::string(1, '\0') + "x";
    int failures = 0;
    if (!FileExists(files, plain)) failures |= 1;  // the exact path still works
    if (FileExists(files, withNul)) failures |= 2;
    OpenForReading(files, withNul, 1);
    if (LastError(files) != 53) failures |= 4;
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(dir.Path("d").c_str(), 0755);  // listed again, so that it can be removed
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "cannot become an ordinary user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Links to a file that the same pattern deletes first are dangling by
// their turn: they no longer count as files, and deletion goes on.
TEST(DeleteFiles, LinksToAFileDeletedBeforeThemAreNoFailure) {
  TempDir dir;
  WriteFile(dir.Path("f.zip"), "x");
  for (int i = 1; i <= 8; ++i)
    ASSERT_EQ(symlink("f.zip", dir.Path("l" + std::to_string(i) + ".zip").c_str()), 0);
  // The case shows only when the file is listed before some link.
  bool fileSeen = false, linkAfterFile = false;
  for (const std::string& name : Listed(dir.Path(""))) {
    if (name == "f.zip") fileSeen = true;
    else if (fileSeen && name[0] == 'l') linkAfterFile = true;
  }
  if (!linkAfterFile) GTEST_SKIP() << "every link is listed before the file";

  HostFiles files;
  DeleteFiles(files, dir.Path("*.ZIP"));
  EXPECT_EQ(LastError(files), 0);
  EXPECT_FALSE(PathExists(dir.Path("f.zip")));
  EXPECT_FALSE(FileExists(files, dir.Path("*.ZIP")));
  // Only dangling links left are no match at all.
  DeleteFiles(files, dir.Path("*.ZIP"));
  EXPECT_EQ(LastError(files), 53);
}

}  // namespace
}  // namespace lstchk
