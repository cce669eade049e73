// The Windows host under the same file operations: names in code page
// 437, the system's case-insensitive names and drive letters, attributes,
// sharing and the error numbers of the system's codes.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "host/error_numbers.h"
#include "host/exit_actions.h"
#include "host/partial_file.h"
#include "support/delete_files.h"
#include "support/os_faults.h"
#include "support/temp_dir.h"
#include "textio/files.h"

namespace lstchk {
namespace {

namespace fs = std::filesystem;

// A scratch directory, with its root as a wide path and the names inside
// it in code page 437 bytes after a backslash (the temporary directory's
// own name is plain ASCII).
struct WinTempDir {
  std::string Path(const std::string& name) const { return scratch.root + "\\" + name; }
  testing::TempDir scratch;
  fs::path root{scratch.root};
};

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The tests clear files with wildcards as the host deletes one file.
void DeleteFiles(Files& files, const std::string& name) {
  files.failure = testing::DeleteFiles(files.fs, name);
}

std::string ReadAll(Files& files, const std::string& name) {
  OpenForReading(files, name, 1);
  std::string all;
  if (LastError(files) != kNoError) return "error";
  while (!AtEnd(files, 1)) all += NextLine(files, 1) + "|";
  CloseFile(files, 1);
  return all;
}

TEST(WindowsFiles, NamesAreCodePage437AndMatchedByTheSystem) {
  WinTempDir dir;
  // What others put there before the program looks.
  Put(dir.root / "List.Txt", "a\r\nb\r\n");
  Put(dir.root / L"\u0416.txt", "x");
  Files files;
  // 0x82 is e acute in code page 437.
  OpenForWriting(files, dir.Path("caf\x82.txt"), 2);
  WriteLine(files, 2, "one");
  CloseFile(files, 2);
  ASSERT_EQ(LastError(files), kNoError);
  EXPECT_TRUE(fs::exists(dir.root / L"caf\u00e9.txt"));
  EXPECT_EQ(ReadAll(files, dir.Path("caf\x82.txt")), "one|");

  // Either separator, any case.
  const std::string other = dir.root.string() + "/LIST.TXT";
  EXPECT_EQ(ReadAll(files, other), "a|b|");
  EXPECT_TRUE(SameFile(files, dir.Path("list.txt"), other));
  EXPECT_TRUE(FileExists(files, dir.Path("l*.tXt")));
  // A name no code page 437 byte spells is not seen.
  EXPECT_FALSE(FileExists(files, dir.Path("?.txt")));
}

TEST(WindowsFiles, HiddenAndSystemFilesCountAndReadOnlyRefusesWriting) {
  WinTempDir dir;
  Put(dir.root / "hidden.txt", "h\r\n");
  SetFileAttributesW((dir.root / "hidden.txt").c_str(),
                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  Put(dir.root / "locked.txt", "keep");
  SetFileAttributesW((dir.root / "locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  Files files;
  EXPECT_TRUE(FileExists(files, dir.Path("hidden.txt")));
  EXPECT_TRUE(FileExists(files, dir.Path("HID*.*")));
  const Text prefix = dir.Path("");
  EXPECT_EQ(FindFirstExisting(files, &prefix, 1, "HIDDEN.TXT").length, 3);
  EXPECT_EQ(ReadAll(files, dir.Path("hidden.txt")), "h|");

  OpenForWriting(files, dir.Path("locked.txt"), 2);
  EXPECT_EQ(LastError(files), kAccessError);
  EXPECT_EQ(ReadAll(files, dir.Path("locked.txt")), "keep|");
  // Deletion takes a hidden file, and stops at a read-only one.
  DeleteFiles(files, dir.Path("HID*.TXT"));
  EXPECT_EQ(LastError(files), kNoError);
  EXPECT_FALSE(fs::exists(dir.root / "hidden.txt"));
  DeleteFiles(files, dir.Path("locked.txt"));
  EXPECT_EQ(LastError(files), kAccessError);
  EXPECT_TRUE(fs::exists(dir.root / "locked.txt"));
}

TEST(WindowsFiles, ErrorNumbersOfTheSystemsCodes) {
  WinTempDir dir;
  fs::create_directories(dir.root / "sub");
  // A drive letter with no drive behind it.
  std::string noDrive = "Q:\\";
  for (const DWORD drives = GetLogicalDrives(); drives & (1u << (noDrive[0] - 'A'));) ++noDrive[0];
  struct Case {
    std::string name;
    int number;
  };
  const Case cases[] = {
      {dir.Path("missing.txt"), kFileNotFound},
      {dir.Path("nodir\\missing.txt"), kPathNotFound},
      {dir.Path("sub"), kAccessError},
      {"NUL", kAccessError},  // a device is never read
      {dir.Path("sub\\con.txt"), kAccessError},
      {noDrive + "LIST.TXT", kPathNotFound},
      {noDrive[0] + std::string(":LIST.TXT"), kPathNotFound},
  };
  for (const Case& c : cases) {
    Files files;
    OpenForReading(files, c.name, 1);
    EXPECT_EQ(LastError(files), c.number) << c.name;
  }
  Files files;
  OpenForWriting(files, dir.Path("nodir\\out.txt"), 2);
  EXPECT_EQ(LastError(files), kPathNotFound);
  EXPECT_FALSE(FailureReason(files).empty());
  EXPECT_NE(FailureReason(files).back(), '\n');
  // A code with no number of its own: a character no name may hold.
  OpenForWriting(files, dir.Path("a<b.txt"), 2);
  EXPECT_EQ(LastError(files), 1000 + ERROR_INVALID_NAME);
  EXPECT_FALSE(FailureReason(files).empty());
}

// The codes no run here can bring about (wine keeps no disk full for a
// Windows program, nor a byte range locked against reading).
TEST(WindowsFiles, ErrorNumbersOfCodesNoRunHereProvokes) {
  const std::pair<DWORD, int> cases[] = {
      {ERROR_DISK_FULL, kDiskFull},
      {ERROR_HANDLE_DISK_FULL, kDiskFull},
      {ERROR_LOCK_VIOLATION, kAccessError},
      {ERROR_FILENAME_EXCED_RANGE, 1000 + ERROR_FILENAME_EXCED_RANGE},
  };
  for (auto [code, number] : cases)
    EXPECT_EQ(ErrorNumberOf(static_cast<int>(code)), number) << code;
}

TEST(WindowsFiles, TheNullDeviceTakesAnyOutput) {
  WinTempDir dir;
  // The device is named so in every directory, in any case.
  for (const std::string& name : {std::string("NUL"), std::string("nul"), dir.Path("Nul")}) {
    SCOPED_TRACE(name);
    Files files;
    OpenForWriting(files, name, 2);
    WriteLine(files, 2, "gone");
    CloseFile(files, 2);
    EXPECT_EQ(LastError(files), kNoError);
    EXPECT_FALSE(WriteFailed(files, 2));
  }
  EXPECT_TRUE(fs::is_empty(dir.root));
}

TEST(WindowsFiles, ListingIsSharedAndOutputsAreNot) {
  WinTempDir dir;
  Files files;
  Put(dir.root / "in.txt", "line\r\n");
  OpenForReading(files, dir.Path("in.txt"), 1);
  ASSERT_EQ(LastError(files), kNoError);
  // Others may write and delete the listing while it is read.
  HANDLE other = CreateFileW((dir.root / "in.txt").c_str(), GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(other, INVALID_HANDLE_VALUE);
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  CloseFile(files, 1);

  OpenForWriting(files, dir.Path("out.txt"), 2);
  ASSERT_EQ(LastError(files), kNoError);
  other = CreateFileW((dir.root / "out.txt").c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  // And the program's own second look at it is refused with 75.
  OpenForReading(files, dir.Path("out.txt"), 1);
  EXPECT_EQ(LastError(files), kAccessError);
  CloseFile(files, 2);
}

// Another program holding a file open decides by its sharing what the
// program may do with it: a file held so is still seen and measured, and
// what is refused leaves its bytes as they were.
TEST(WindowsFiles, AFileOthersHoldIsRefusedAsItsSharingSays) {
  struct Case {
    const char* title;
    DWORD share;
    int reading, writing, deleting;
  } cases[] = {
      {"shared with no one", 0, kAccessError, kAccessError, kAccessError},
      {"shared for reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE, kNoError, kAccessError,
       kAccessError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WinTempDir dir;
    Put(dir.root / "held.txt", "held\r\n");
    HANDLE held = CreateFileW((dir.root / "held.txt").c_str(), GENERIC_READ | GENERIC_WRITE,
                              c.share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Files files;
    EXPECT_TRUE(FileExists(files, dir.Path("HELD.TXT")));
    const Text prefix = dir.Path("");
    EXPECT_EQ(FindFirstExisting(files, &prefix, 1, "held.txt").length, 6);
    OpenForReading(files, dir.Path("held.txt"), 1);
    EXPECT_EQ(LastError(files), c.reading);
    CloseFile(files, 1);
    OpenForWriting(files, dir.Path("held.txt"), 2);
    EXPECT_EQ(LastError(files), c.writing);
    EXPECT_FALSE(FailureReason(files).empty());
    DeleteFiles(files, dir.Path("h*.txt"));
    EXPECT_EQ(LastError(files), c.deleting);
    CloseHandle(held);
    EXPECT_EQ(ReadAll(files, dir.Path("held.txt")), "held|");
    DeleteFiles(files, dir.Path("held.txt"));  // let go, it may go
    EXPECT_EQ(LastError(files), kNoError);
  }
}

TEST(WindowsFiles, AnOutputCutAndRewrittenHoldsOnlyTheNewLines) {
  WinTempDir dir;
  Files files;
  Put(dir.root / "out.txt", "old old old\r\n");
  OpenForWriting(files, dir.Path("OUT.TXT"), 2);
  WriteLine(files, 2, "new");
  CloseFile(files, 2);
  EXPECT_EQ(ReadAll(files, dir.Path("out.txt")), "new|");
  DeleteFiles(files, dir.Path("o*.txt"));
  EXPECT_EQ(LastError(files), kNoError);
  EXPECT_FALSE(fs::exists(dir.root / "out.txt"));
}

// The system reads "." and ".." as text and drops a last component's
// trailing points and spaces; every spelling it opens, the program finds.
TEST(WindowsFiles, DotsAndTrailingPointsAreReadAsTheSystemReadsThem) {
  WinTempDir dir;
  Put(dir.root / "a.zip", "abc");
  Files files;
  for (const char* name : {"nodir\\..\\a.zip", "x\\y\\..\\..\\.\\A.ZIP", "a.zip.", "a.zip . ."}) {
    SCOPED_TRACE(name);
    const std::wstring wide = dir.root.wstring() + L"\\" + fs::path(name).wstring();
    ASSERT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES) << "the system says no";
    EXPECT_TRUE(FileExists(files, dir.Path(name)));
    EXPECT_EQ(ReadAll(files, dir.Path(name)), "abc|");
  }
  const Text prefixes[] = {dir.Path("gone\\..\\nodir\\"), dir.Path("nodir\\..\\")};
  const FoundFile found = FindFirstExisting(files, prefixes, 2, "A.ZIP.");
  EXPECT_EQ(found.at, 1);
  EXPECT_EQ(found.length, 3);
  // The root has no parent: ".." there stays at the root.
  const std::string rootDotDot =
      dir.root.root_name().string() + "\\..\\..\\" + dir.root.relative_path().string() + "\\a.zip";
  EXPECT_TRUE(FileExists(files, rootDotDot));
}

// "\\SERVER\SHARE\" is a root of its own, as is the system's "\\.\C:\"
// form of a drive (which wine can reach where it has no network).
TEST(WindowsFiles, AShareIsARootOfItsOwn) {
  WinTempDir dir;
  Put(dir.root / "a.zip", "abc");
  const std::string device = "\\\\.\\" + dir.root.string();
  Files files;
  for (const std::string& name : {device + "\\a.zip", "//./" + dir.root.string() + "/A.ZIP",
                                  device + "\\..\\" + dir.root.filename().string() + "\\a.zip"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(FileExists(files, name));
    EXPECT_EQ(ReadAll(files, name), "abc|");
  }
  EXPECT_FALSE(FileExists(files, "\\\\NOSUCHSERVER\\NOSHARE\\A.ZIP"));
}

TEST(WindowsFiles, TheDirectoryCacheSeesOthersChangesAfterItsWindow) {
  WinTempDir dir;
  fs::create_directories(dir.root / "sub");
  testing::TestCalls calls;
  Files files;
  testing::StopClock(files.fs, calls);
  EXPECT_FALSE(FileExists(files, dir.Path("sub\\late.txt")));
  Put(dir.root / "sub" / "late.txt", "x");
  testing::AdvanceClock(calls, 100'000'000);  // past the 50 ms without a look
  EXPECT_TRUE(FileExists(files, dir.Path("SUB\\LATE.TXT")));
  fs::remove(dir.root / "sub" / "late.txt");
  testing::AdvanceClock(calls, 100'000'000);
  EXPECT_FALSE(FileExists(files, dir.Path("sub/late.txt")));
  // The program's own changes show at once.
  OpenForWriting(files, dir.Path("sub\\own.txt"), 2);
  CloseFile(files, 2);
  EXPECT_TRUE(FileExists(files, dir.Path("sub\\own.txt")));
}

TEST(WindowsFiles, TheExitActionsDeleteOnlyTheHalfWrittenFileItself) {
  WinTempDir dir;
  Files files;
  OpenForWriting(files, dir.Path("half.dat"), 1);
  const FileIdentity identity = IdentityOfOpen(files, 1);
  CloseFile(files, 1);
  DeleteOnExit(dir.Path("half.dat"), identity);
  RunExitActions();
  EXPECT_FALSE(fs::exists(dir.root / "half.dat"));

  // Another file under the name since is left alone. The first one is
  // moved aside rather than deleted, so that the new one cannot be given
  // its freed file index.
  OpenForWriting(files, dir.Path("half.dat"), 1);
  const FileIdentity first = IdentityOfOpen(files, 1);
  CloseFile(files, 1);
  fs::rename(dir.root / "half.dat", dir.root / "moved.dat");
  Put(dir.root / "half.dat", "someone else's");
  DeleteOnExit(dir.Path("half.dat"), first);
  RunExitActions();
  EXPECT_TRUE(fs::exists(dir.root / "half.dat"));
  EXPECT_TRUE(fs::exists(dir.root / "moved.dat"));
}

}  // namespace
}  // namespace lstchk
