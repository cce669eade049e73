/*
 * Builds real files, directories, links and FIFOs in a scratch directory of a POSIX host and then
 * asks for them through a Files object by DOS-style names: other case, backslashes, a drive
 * letter, wildcards. The checks then compare the answers, the error number left in the Files
 * object and what is really on disk. Expected numbers follow one scheme: 53 when no file has the
 * name, 76 when the directory part leads nowhere, 75 when something is there but is refused. The
 * name tests rely on a file system that keeps names differing only in case apart.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "support/temp_dir.h"
#include "textio/files.h"
#include "textio/textio_support.h"

namespace lstchk {
namespace {

using testing::Dos;
using testing::FirstLine;
using testing::PathExists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Names in the order the directory lists them.
std::vector<std::string> Listed(const std::string& path) {
  // The order is left unsorted because the DeleteFiles tests predict from it which entries go
  // first. Entries starting with a dot are dropped, and "." and ".." with them.
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  return names;
}

// One stored file is asked for in several spellings: a drive letter in front, mixed separators, a
// doubled slash, "." and "..". None of these may change which file is found.
TEST(DosNames, MatchEveryComponentIgnoringCase) {
  TempDir dir;
  WriteFile(dir.Path("Board/files/Area1/File.Zip"), "zip\r\n");
  const Text name = Dos(dir.Path("board/files/area1/file.zip"));
  Files files;
  EXPECT_TRUE(FileExists(files, name));
  EXPECT_TRUE(FileExists(files, "C:" + name));
  EXPECT_TRUE(FileExists(files, dir.Path("board\\FILES/./area1//FILE.ZIP")));
  EXPECT_TRUE(FileExists(files, dir.Path("BOARD/files/../FILES/AREA1/file.zip")));
  EXPECT_EQ(FirstLine(files, "c:" + name), "zip");
  OpenForReading(files, name, 4);
  // The line ending counts: "zip" is 3 bytes and CR LF 2 more.
  EXPECT_EQ(FileSize(files, 4), 5);
  CloseFile(files, 4);
  EXPECT_FALSE(FileExists(files, Dos(dir.Path("board/files/area2/file.zip"))));
  // A trailing separator makes the last component empty, so the name no longer stands for the
  // file.
  EXPECT_FALSE(FileExists(files, name + '\\'));
}

TEST(DosNames, ExactMatchFirstElseFirstByBytes) {
  TempDir dir;
  for (const char* name : {"readme.txt", "README.TXT", "ReadMe.txt"})
    WriteFile(dir.Path(name), std::string(name) + "\r\n");
  WriteFile(dir.Path("sub/a"), "lower\r\n");
  WriteFile(dir.Path("SUB/a"), "upper\r\n");
  WriteFile(dir.Path("Sub/a"), "mixed\r\n");
  Files files;
  EXPECT_EQ(FirstLine(files, dir.Path("ReadMe.txt")), "ReadMe.txt");
  EXPECT_EQ(FirstLine(files, dir.Path("readme.txt")), "readme.txt");
  // No stored name has this exact spelling, so the lowest in byte order wins. Capitals sort before
  // small letters, which gives README.TXT, ReadMe.txt, readme.txt.
  EXPECT_EQ(FirstLine(files, dir.Path("Readme.TXT")), "README.TXT");
  // The rule holds for each component by itself: "Sub" is matched exactly, then "A" falls back to
  // "a". On the next line "sUB" has no exact match, and "SUB" is first by bytes.
  EXPECT_EQ(FirstLine(files, dir.Path("Sub\\A")), "mixed");
  EXPECT_EQ(FirstLine(files, dir.Path("sUB\\A")), "upper");
}

// Directories, FIFOs and links to directories give 75 on opening, because the name is there but is
// no regular file. A dangling link gives 53, like a name that is absent.
TEST(DosNames, OnlyRegularFilesCount) {
  TempDir dir;
  WriteFile(dir.Path("d/.hidden"), "dot\r\n");
  WriteFile(dir.Path("d/target"), "t\r\n");
  mkdir(dir.Path("d/Name.Dir").c_str(), 0777);
  mkdir(dir.Path("d/both").c_str(), 0777);
  WriteFile(dir.Path("d/BOTH"), "file\r\n");
  mkfifo(dir.Path("d/pipe").c_str(), 0666);
  symlink("target", dir.Path("d/link").c_str());
  symlink("nowhere", dir.Path("d/dangling").c_str());
  symlink("Name.Dir", dir.Path("d/dirlink").c_str());
  struct Case {
    const char* name;
    bool exists;
    Text firstLine;
  } cases[] = {
      {".HIDDEN", true, "dot"},    {"NAME.DIR", false, "error 75"}, {"Both", true, "file"},
      {"PIPE", false, "error 75"},  // never opened: no hang
      {"LINK", true, "t"},         {"DANGLING", false, "error 53"}, {"DIRLINK", false, "error 75"},
      {"NONE", false, "error 53"},
  };
  Files files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Text name = dir.Path("D\\") + c.name;
    EXPECT_EQ(FileExists(files, name), c.exists);
    // A lookup that answers no is not an error. This is checked before FirstLine, whose failed
    // open sets the number.
    EXPECT_EQ(LastError(files), 0);
    EXPECT_EQ(FirstLine(files, name), c.firstLine);
  }
  EXPECT_EQ(FirstLine(files, dir.Path("d/missing/a")), "error 76");
  // A regular file used as a directory is a bad path, hence 76 and not 53.
  EXPECT_EQ(FirstLine(files, dir.Path("d/target/a")), "error 76");
  EXPECT_FALSE(FileExists(files, Text(dir.Path("d/target") + Text("\0", 1))));
  EXPECT_FALSE(FileExists(files, Text(dir.Path("d") + Text("\0/target", 8))));
}

TEST(DosNames, WildcardsInTheLastComponentOnly) {
  TempDir dir;
  for (const char* name : {"a.txt", "README", ".profile", "b.zip", "we*rd/x.dat"})
    WriteFile(dir.Path(std::string("p/") + name), "");
  // These three match *.LST, *.FIF and *.LNK by name alone, so a false there shows that the kind
  // of entry is checked too.
  mkdir(dir.Path("p/dir.lst").c_str(), 0777);
  mkfifo(dir.Path("p/pipe.fif").c_str(), 0666);
  symlink("nowhere", dir.Path("p/gone.lnk").c_str());
  struct Case {
    const char* pattern;
    bool matches;
  } cases[] = {
      {"*.TXT", true},        {"*.*", true},        {"*", true},        {"?.ZIP", true},
      {"??.ZIP", false},      {"READ*", true},      {"*ME", true},      {"R?ADME", true},
      {"*.LST", false},       {"*.FIF", false},     {"*.LNK", false},   {"*.PROF*", true},
      {"A.*", true},          {"README.*", true},   {"*.DOC", false},   {"B*.Z?P", true},
      {"WE*RD\\X.DAT", true}, {"W*\\X.DAT", false}, {"WE*RD\\*", true},
  };
  // A directory of its own, because in p the other files would satisfy "*.*" whether or not ".x"
  // did.
  TempDir onlyDot;
  WriteFile(onlyDot.Path(".x"), "");
  Files files;
  for (const Case& c : cases)
    EXPECT_EQ(FileExists(files, dir.Path("P\\") + c.pattern), c.matches) << c.pattern;
  EXPECT_TRUE(FileExists(files, onlyDot.Path("*.*")));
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
  // Giving up root cannot be undone, so a child process does it and reports through its exit
  // status: one bit for each failed check, at most 7, which leaves 10 free to mean that the switch
  // of user failed.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, as after setuid the process may no longer change it.
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    Files files;
    const Text plain = dir.Path("d/a.zip");
    const Text withNul = plain + Text(1, '\0') + "x";
    int failures = 0;
    if (!FileExists(files, plain)) failures |= 1;  // the exact path still works
    if (FileExists(files, withNul)) failures |= 2;
    OpenForReading(files, withNul, 1);
    if (LastError(files) != 53) failures |= 4;
    // _exit runs no destructors, so the child does not tear down the scratch directory the parent
    // still uses.
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(dir.Path("d").c_str(), 0755);  // listed again, so that it can be removed
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "cannot become an ordinary user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DosNames, NoCutAt79Characters) {
  TempDir dir;
  // The last two components alone take 60 + 1 + 64 = 125 characters.
  std::string deep = dir.Path(std::string(60, 'd') + "/" + std::string(60, 'e') + ".txt");
  WriteFile(deep, "deep\r\n");
  Files files;
  EXPECT_TRUE(FileExists(files, Dos(deep)));
  EXPECT_EQ(FirstLine(files, Dos(deep)), "deep");
  OpenForWriting(files, Dos(deep), 2);
  EXPECT_EQ(LastError(files), 0);
  CloseFile(files, 2);
  // An empty file under the original name shows that opening for writing cut the existing file and
  // did not create another beside it.
  EXPECT_EQ(ReadFile(deep), "");
  DeleteFiles(files, Dos(deep));
  EXPECT_EQ(LastError(files), 0);
  EXPECT_FALSE(PathExists(deep));
}

TEST(DosNames, RelativeToTheWorkingDirectory) {
  TempDir dir;
  WriteFile(dir.Path("lstchk.cnf"), "cnf\r\n");
  WriteFile(dir.Path("sub/a.txt"), "a\r\n");
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir.Path("sub").c_str()), 0);
  // The working directory belongs to the whole process. The checks up to the second chdir are
  // EXPECTs, which do not leave the test on failure, so it is restored.
  Files files;
  EXPECT_TRUE(FileExists(files, "A.TXT"));
  EXPECT_TRUE(FileExists(files, "C:A.TXT"));
  EXPECT_TRUE(FileExists(files, "..\\LSTCHK.CNF"));
  EXPECT_EQ(FirstLine(files, "c:..\\Lstchk.Cnf"), "cnf");
  EXPECT_FALSE(FileExists(files, "C:\\A.TXT"));  // the root, not here
  ASSERT_EQ(chdir(saved), 0);
}

TEST(FileSize, IsMeasuredIn64Bits) {
  TempDir dir;
  int fd = open(dir.Path("big").c_str(), O_CREAT | O_WRONLY, 0666);
  ASSERT_GE(fd, 0);
  // 3 << 30 is 3221225472, above the signed 32-bit limit of 2147483647. The shift is done in off_t
  // because it would overflow an int.
  const off_t size = off_t{3} << 30;  // sparse: no disk space is taken
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
  Files files;
  OpenForReading(files, dir.Path("BIG"), 4);
  EXPECT_EQ(FileSize(files, 4), size);
  EXPECT_EQ(LastError(files), 0);
}

TEST(DeleteFiles, RemovesMatchingFilesOnly) {
  TempDir dir;
  for (const char* name : {"a.bak", "B.BAK", "keep.txt", "sub.bak/inner.bak"})
    WriteFile(dir.Path(name), "");
  Files files;
  DeleteFiles(files, Dos(dir.Path("*.bak")));
  EXPECT_EQ(LastError(files), 0);
  EXPECT_FALSE(PathExists(dir.Path("a.bak")));
  EXPECT_FALSE(PathExists(dir.Path("B.BAK")));
  EXPECT_TRUE(PathExists(dir.Path("keep.txt")));
  EXPECT_TRUE(PathExists(dir.Path("sub.bak/inner.bak")));
  EXPECT_FALSE(FileExists(files, dir.Path("*.BAK")));  // seen at once

  // The directory sub.bak still matches the pattern, but it does not count as a file, so this is
  // 53.
  DeleteFiles(files, dir.Path("*.bak"));
  EXPECT_EQ(LastError(files), 53);
  DeleteFiles(files, dir.Path("SUB.BAK"));  // a directory is no file
  EXPECT_EQ(LastError(files), 53);
  DeleteFiles(files, dir.Path("nodir/*.*"));
  EXPECT_EQ(LastError(files), 76);
  DeleteFiles(files, dir.Path("KEEP.TXT"));
  EXPECT_EQ(LastError(files), 0);
  EXPECT_FALSE(PathExists(dir.Path("keep.txt")));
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

  Files files;
  // A link listed before f.zip is deleted while it still leads to a file; one listed after it is
  // dangling when its turn comes and stays on disk.
  DeleteFiles(files, dir.Path("*.ZIP"));
  EXPECT_EQ(LastError(files), 0);
  EXPECT_FALSE(PathExists(dir.Path("f.zip")));
  EXPECT_FALSE(FileExists(files, dir.Path("*.ZIP")));
  // Only dangling links left are no match at all.
  DeleteFiles(files, dir.Path("*.ZIP"));
  EXPECT_EQ(LastError(files), 53);
}

TEST(DeleteFiles, StopsAtAReadOnlyFile) {
  TempDir dir;
  WriteFile(dir.Path("ro.dat"), "");
  // POSIX unlink looks at the directory's permissions, not the file's mode, so the 75 comes from a
  // check of the mode itself.
  chmod(dir.Path("ro.dat").c_str(), 0444);  // refused also for root
  Files files;
  DeleteFiles(files, dir.Path("RO.DAT"));
  EXPECT_EQ(LastError(files), 75);
  EXPECT_TRUE(PathExists(dir.Path("ro.dat")));

  WriteFile(dir.Path("many/a"), "");
  WriteFile(dir.Path("many/b"), "");
  WriteFile(dir.Path("many/c"), "");
  chmod(dir.Path("many/b").c_str(), 0444);
  // Taken before the deletion, while all three names are still listed.
  const std::vector<std::string> order = Listed(dir.Path("many"));
  DeleteFiles(files, dir.Path("many/*"));
  EXPECT_EQ(LastError(files), 75);
  EXPECT_TRUE(PathExists(dir.Path("many/b")));
  // Deletion goes in the order the directory lists its entries and stops
  // at b: what comes before it is gone, what comes after stays.
  bool afterB = false;
  // With the order c, b, a, for example, c must be gone and a must remain.
  for (const std::string& name : order) {
    if (name == "b") afterB = true;
    else EXPECT_EQ(PathExists(dir.Path("many/" + name)), afterB) << name;
  }
  EXPECT_TRUE(FileExists(files, dir.Path("many/B")));
}

TEST(SameFile, ByInodeOrByDirectoryAndName) {
  TempDir dir;
  WriteFile(dir.Path("list.txt"), "");
  WriteFile(dir.Path("other.txt"), "");
  link(dir.Path("list.txt").c_str(), dir.Path("hard.txt").c_str());
  mkdir(dir.Path("sub").c_str(), 0777);
  Files files;
  EXPECT_TRUE(SameFile(files, dir.Path("list.txt"), Dos(dir.Path("list.txt"))));
  // Two names of one inode are the same file, though the names differ.
  EXPECT_TRUE(SameFile(files, dir.Path("LIST.TXT"), dir.Path("hard.txt")));
  EXPECT_TRUE(SameFile(files, dir.Path("sub/../list.txt"), dir.Path("list.txt")));
  EXPECT_FALSE(SameFile(files, dir.Path("list.txt"), dir.Path("other.txt")));
  // Neither name exists, so there is no inode to compare; the resolved directory and the name,
  // ignoring case, decide.
  EXPECT_TRUE(SameFile(files, dir.Path("new.txt"), dir.Path("SUB\\..\\NEW.TXT")));
  EXPECT_FALSE(SameFile(files, dir.Path("new.txt"), dir.Path("sub/new.txt")));
  EXPECT_FALSE(SameFile(files, dir.Path("new.txt"), dir.Path("list.txt")));
}

}  // namespace
}  // namespace lstchk
