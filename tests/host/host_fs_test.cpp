/*
 * Checks how DOS-style names are resolved on the host's file system: lookup without regard to
 * case, wildcards, relative names, 64-bit sizes, deletion, and whether two names mean one file.
 * The tests build a scratch tree under a TempDir, then put names to a HostFiles object and compare
 * the answers with what std::filesystem or the tree itself shows. Failures show as DOS error
 * numbers, read through LastError after an operation or as the "error N" text that FirstLine gives
 * in place of a line. In these cases 53 means that no file matched, 75 that the entry was refused,
 * and 76 that the directory part could not be followed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/host_support.h"
#include "support/temp_dir.h"

namespace lstchk {
namespace {

using testing::HostFiles;

namespace fs = std::filesystem;

using testing::Dos;
using testing::ExpectNames;
using testing::FirstLine;
using testing::Listed;
using testing::MakeReadOnly;
using testing::NameCase;
using testing::OnDrive;
using testing::PathExists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(DosNames, MatchEveryComponentIgnoringCase) {
  TempDir dir;
  WriteFile(dir.Path("Board/files/Area1/File.Zip"), "zip\r\n");
  const std::string name = Dos(dir.Path("board/files/area1/file.zip"));
  HostFiles files;
  EXPECT_TRUE(FileExists(files, name));
  EXPECT_TRUE(FileExists(files, OnDrive(name)));
  EXPECT_TRUE(FileExists(files, dir.Path("board\\FILES/./area1//FILE.ZIP")));
  EXPECT_TRUE(FileExists(files, dir.Path("BOARD/files/../FILES/AREA1/file.zip")));
  EXPECT_EQ(FirstLine(files, OnDrive(name)), "zip");
  EXPECT_FALSE(FileExists(files, Dos(dir.Path("board/files/area2/file.zip"))));
  // The trailing separator leaves the last component empty, so the name no longer stands for the
  // file.
  EXPECT_FALSE(FileExists(files, name + '\\'));
}

TEST(DosNames, OnlyRegularFilesCount) {
  TempDir dir;
  WriteFile(dir.Path("d/.hidden"), "dot\r\n");
  WriteFile(dir.Path("d/target"), "t\r\n");
  fs::create_directories(dir.Path("d/Name.Dir"));
  // Each row gives a name, whether it counts as an existing file, and what reading its first line
  // yields. A directory does not exist as a file, yet opening it gives 75, not the 53 of an absent
  // name.
  const NameCase cases[] = {
      {".HIDDEN", true, "dot"},
      {"NAME.DIR", false, "error 75"},
      {"NONE", false, "error 53"},
  };
  HostFiles files;
  ExpectNames(files, dir.Path("D\\"), cases);
  // The directory part fails in two ways with the same result: "missing" is not there, and
  // "target" is there but is a file.
  EXPECT_EQ(FirstLine(files, dir.Path("d/missing/a")), "error 76");
  EXPECT_EQ(FirstLine(files, dir.Path("d/target/a")), "error 76");
  // The explicit lengths keep the NUL in the string. A lookup that cut the name at the NUL would
  // find d/target here; one that dropped the NUL would find it in the next line too.
  EXPECT_FALSE(FileExists(files, std::string(dir.Path("d/target") + std::string("\0", 1))));
  EXPECT_FALSE(FileExists(files, std::string(dir.Path("d") + std::string("\0/target", 8))));
}

TEST(DosNames, WildcardsInTheLastComponentOnly) {
  TempDir dir;
  for (const char* name : {"a.txt", "README", ".profile", "b.zip", "weird/x.dat"})
    WriteFile(dir.Path(std::string("p/") + name), "");
  fs::create_directories(dir.Path("p/dir.lst"));
  struct Case {
    const char* pattern;
    bool matches;
  } cases[] = {
      {"*.TXT", true},   {"*.*", true},     {"*", true},          {"?.ZIP", true},
      {"??.ZIP", false}, {"READ*", true},   {"*ME", true},        {"R?ADME", true},
      {"*.LST", false},  {"*.PROF*", true}, {"A.*", true},        {"README.*", true},
      {"*.DOC", false},  {"B*.Z?P", true},  {"W*\\X.DAT", false}, {"WEIRD\\*", true},
  };
  // In a directory of its own, ".x" is the only name that can satisfy "*.*", so the match proves
  // that the first star may stand for nothing.
  TempDir onlyDot;
  WriteFile(onlyDot.Path(".x"), "");
  HostFiles files;
  for (const Case& c : cases)
    EXPECT_EQ(FileExists(files, dir.Path("P\\") + c.pattern), c.matches) << c.pattern;
  EXPECT_TRUE(FileExists(files, onlyDot.Path("*.*")));
}

TEST(DosNames, NoCutAt79Characters) {
  TempDir dir;
  std::string deep = dir.Path(std::string(60, 'd') + "/" + std::string(60, 'e') + ".txt");
  WriteFile(deep, "deep\r\n");
  HostFiles files;
  EXPECT_TRUE(FileExists(files, Dos(deep)));
  EXPECT_EQ(FirstLine(files, Dos(deep)), "deep");
  // Opening for writing empties an existing file. Finding the long path empty afterwards shows
  // that this very file was opened, not a new one under a shortened name.
  OpenForWriting(files, Dos(deep), 2);
  EXPECT_EQ(LastError(files), 0);
  CloseFile(files, 2);
  EXPECT_EQ(ReadFile(deep), "");
  DeleteFiles(files, Dos(deep));
  EXPECT_EQ(LastError(files), 0);
  EXPECT_FALSE(PathExists(deep));
}

TEST(DosNames, RelativeToTheWorkingDirectory) {
  TempDir dir;
  WriteFile(dir.Path("lstchk.cnf"), "cnf\r\n");
  WriteFile(dir.Path("sub/a.txt"), "a\r\n");
  // The working directory belongs to the whole process, so it is put back at the end. The checks
  // between are EXPECTs, which let the test run on to that line after a failure.
  const fs::path saved = fs::current_path();
  fs::current_path(dir.Path("sub"));
  HostFiles files;
  EXPECT_TRUE(FileExists(files, "A.TXT"));
  // A drive letter with no separator after it leaves the name relative, so this finds sub/a.txt.
  EXPECT_TRUE(FileExists(files, "C:A.TXT"));
  EXPECT_TRUE(FileExists(files, "..\\LSTCHK.CNF"));
  EXPECT_EQ(FirstLine(files, "c:..\\Lstchk.Cnf"), "cnf");
  EXPECT_FALSE(FileExists(files, "C:\\A.TXT"));  // the root, not here
  fs::current_path(saved);
}

TEST(FoundFiles, AreMeasuredIn64Bits) {
  TempDir dir;
  WriteFile(dir.Path("big"), "");
  // 3 << 30 is 3,221,225,472, above the signed 32-bit limit of 2,147,483,647; cut to 32 bits it
  // would read as -1,073,741,824. The int64_t operand makes the shift itself 64 bits wide.
  const int64_t size = int64_t{3} << 30;  // sparse where the host can: no disk space is taken
  fs::resize_file(dir.Path("big"), static_cast<uintmax_t>(size));
  HostFiles files;
  const std::string prefix = dir.Path() + "/";
  EXPECT_EQ(FindFirstExisting(files, &prefix, 1, "BIG").length, size);
}

TEST(DeleteFiles, RemovesMatchingFilesOnly) {
  TempDir dir;
  for (const char* name : {"a.bak", "B.BAK", "keep.txt", "sub.bak/inner.bak"})
    WriteFile(dir.Path(name), "");
  HostFiles files;
  // The pattern also fits the directory sub.bak, which is passed over without an error and keeps
  // its contents.
  DeleteFiles(files, Dos(dir.Path("*.bak")));
  EXPECT_EQ(LastError(files), 0);
  EXPECT_FALSE(PathExists(dir.Path("a.bak")));
  EXPECT_FALSE(PathExists(dir.Path("B.BAK")));
  EXPECT_TRUE(PathExists(dir.Path("keep.txt")));
  EXPECT_TRUE(PathExists(dir.Path("sub.bak/inner.bak")));
  EXPECT_FALSE(FileExists(files, dir.Path("*.BAK")));  // seen at once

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

TEST(DeleteFiles, StopsAtAReadOnlyFile) {
  TempDir dir;
  WriteFile(dir.Path("ro.dat"), "");
  MakeReadOnly(dir.Path("ro.dat"));  // refused also for root
  WriteFile(dir.Path("many/a"), "");
  WriteFile(dir.Path("many/b"), "");
  WriteFile(dir.Path("many/c"), "");
  MakeReadOnly(dir.Path("many/b"));
  HostFiles files;
  DeleteFiles(files, dir.Path("RO.DAT"));
  EXPECT_EQ(LastError(files), 75);
  EXPECT_TRUE(PathExists(dir.Path("ro.dat")));

  // The order must be read before deleting, since the deleted names are missing from a later
  // listing. If it is c, b, a, then c goes, b is refused, and a stays.
  const std::vector<std::string> order = Listed(dir.Path("many"));
  DeleteFiles(files, dir.Path("many/*"));
  EXPECT_EQ(LastError(files), 75);
  EXPECT_TRUE(PathExists(dir.Path("many/b")));
  // Deletion goes in the order the directory lists its entries and stops
  // at b: what comes before it is gone, what comes after stays.
  bool afterB = false;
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
  fs::create_hard_link(dir.Path("list.txt"), dir.Path("hard.txt"));
  fs::create_directory(dir.Path("sub"));
  HostFiles files;
  EXPECT_TRUE(SameFile(files, dir.Path("list.txt"), Dos(dir.Path("list.txt"))));
  // The names differ, but a hard link leads both to one file, so identity decides here and not
  // spelling.
  EXPECT_TRUE(SameFile(files, dir.Path("LIST.TXT"), dir.Path("hard.txt")));
  EXPECT_TRUE(SameFile(files, dir.Path("sub/../list.txt"), dir.Path("list.txt")));
  EXPECT_FALSE(SameFile(files, dir.Path("list.txt"), dir.Path("other.txt")));
  // Neither file exists, so there is no identity to compare. Both names lead to the same directory
  // and their last parts differ only in case, which is enough.
  EXPECT_TRUE(SameFile(files, dir.Path("new.txt"), dir.Path("SUB\\..\\NEW.TXT")));
  EXPECT_FALSE(SameFile(files, dir.Path("new.txt"), dir.Path("sub/new.txt")));
  // One name exists and the other does not, so they cannot be the same file even though the
  // directory is shared.
  EXPECT_FALSE(SameFile(files, dir.Path("new.txt"), dir.Path("list.txt")));
}

}  // namespace
}  // namespace lstchk
