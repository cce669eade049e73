// What the tests of host names and the directory cache share: files opened
// under numbers through the host's own operations, with the last failure
// kept as the program's numbered files keep it, and tables of names and of
// lookups through a list of directories.
#ifndef LSTCHK_TESTS_HOST_HOST_SUPPORT_H
#define LSTCHK_TESTS_HOST_HOST_SUPPORT_H

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/error_numbers.h"
#include "host/host_fs.h"
#include "host/os_files.h"
#include "support/delete_files.h"
#include "support/disk_names.h"
#include "support/os_faults.h"
#include "support/temp_dir.h"

namespace lstchk::testing {

// The host's file system with a few files open under numbers (1 to 15),
// closed when it goes.
struct HostFiles {
  HostFiles() { open.fill(kNoHandle); }
  ~HostFiles() {
    for (OsHandle& handle : open)
      if (handle != kNoHandle) fs.os->close(handle);
  }
  HostFiles(const HostFiles&) = delete;
  HostFiles& operator=(const HostFiles&) = delete;

  HostFs fs;
  OsError failure;  // the last operation's; a number of 0 for none
  std::array<OsHandle, 16> open;
  std::array<int64_t, 16> readAt{};
};

inline int LastError(const HostFiles& files) { return files.failure.number; }

inline bool FileExists(HostFiles& files, std::string_view name) {
  files.failure = OsError{};
  return HostFileExists(files.fs, name);
}

inline void OpenForReading(HostFiles& files, std::string_view name, int number) {
  files.readAt[number] = 0;
  const OsOpened opened = HostOpenForReading(files.fs, name);
  files.failure = opened.error;
  if (opened.error.number == kNoError) files.open[number] = opened.handle;
}

// Opened for writing and, a regular file, emptied.
inline void OpenForWriting(HostFiles& files, std::string_view name, int number) {
  const OsOutput output = HostOpenForWriting(files.fs, name);
  files.failure = output.error;
  if (output.error.number != kNoError) return;
  files.open[number] = output.handle;
  if (output.regular) files.failure = files.fs.os->truncate(output.handle, 0);
}

inline void CloseFile(HostFiles& files, int number) {
  if (files.open[number] == kNoHandle) return;
  files.failure = files.fs.os->close(files.open[number]);
  files.open[number] = kNoHandle;
}

inline void CloseAllFiles(HostFiles& files) {
  for (int number = 1; number < static_cast<int>(files.open.size()); ++number)
    CloseFile(files, number);
}

// The next line of a file open for reading, without its CR LF.
inline std::string NextLine(HostFiles& files, int number) {
  std::string line;
  char byte = 0;
  while (files.fs.os->readAt(files.open[number], &byte, 1, files.readAt[number]).bytes == 1) {
    ++files.readAt[number];
    if (byte == '\n') break;
    line.push_back(byte);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

inline void DeleteFiles(HostFiles& files, std::string_view name) {
  files.failure = DeleteFiles(files.fs, name);
}

inline std::string WrittenSoFar(const HostFiles& files, int number, const std::string& path) {
  return WrittenSoFar(files.open[number], path);
}

inline FoundFile FindFirstExisting(HostFiles& files, const std::string* prefixes, int count,
                                   std::string_view name) {
  files.failure = OsError{};
  return HostFindFirstExisting(files.fs, prefixes, count, name);
}

inline std::vector<DirReport> DirectoryReports(const HostFiles& files) {
  return HostDirectoryReports(files.fs);
}

inline void MarkFoundFiles(HostFiles& files) { HostMarkFoundFiles(files.fs); }

inline std::vector<UnreachedFile> UnreachedFiles(HostFiles& files, const std::string* prefixes,
                                                 int count) {
  return HostUnreachedFiles(files.fs, prefixes, count);
}

inline bool SameFile(HostFiles& files, std::string_view first, std::string_view second) {
  return HostSameFile(files.fs, first, second);
}

enum class NameUse { kReading, kWriting };
inline std::string SpelledOnDisk(HostFiles& files, std::string_view name, NameUse use) {
  return HostDiskSpelling(files.fs, name, use == NameUse::kWriting);
}

// The first line of the file a name opens for reading (as file 4, closed
// again), or "error N" when it cannot be opened.
inline std::string FirstLine(HostFiles& files, std::string_view name) {
  OpenForReading(files, name, 4);
  if (LastError(files) != 0) return "error " + std::to_string(LastError(files));
  std::string line = NextLine(files, 4);
  CloseFile(files, 4);
  return line;
}

// A last component: whether it names a file, and what opening it gives.
struct NameCase {
  const char* name;
  bool exists;
  std::string firstLine;
};

// Each name looked up and opened in the directory a DOS directory part
// names; a lookup records no error.
template <size_t N>
void ExpectNames(HostFiles& files, const std::string& dirPart, const NameCase (&cases)[N]) {
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = dirPart + c.name;
    EXPECT_EQ(FileExists(files, name), c.exists);
    EXPECT_EQ(LastError(files), 0);
    EXPECT_EQ(FirstLine(files, name), c.firstLine);
  }
}

// The answer by the path of each candidate, on a cache of its own.
inline int ByCandidates(const std::vector<std::string>& prefixes, const std::string& name) {
  HostFs fs;
  for (size_t i = 0; i < prefixes.size(); ++i)
    if (HostFileExists(fs, prefixes[i] + name)) return static_cast<int>(i);
  return -1;
}

inline FoundFile Found(HostFiles& files, const std::vector<std::string>& prefixes,
                       const std::string& name) {
  return HostFindFirstExisting(files.fs, prefixes.data(), static_cast<int>(prefixes.size()), name);
}

inline int FindFirst(HostFiles& files, const std::vector<std::string>& prefixes,
                     const std::string& name) {
  return Found(files, prefixes, name).at;
}

// A name looked up through a list of prefixes, and the position of the
// first that holds it (-1: none).
struct CandidateCase {
  std::vector<std::string> prefixes;
  std::string name;
  int first;
};

// Each case answered alike by the lookup through the list and by the
// lookup of each candidate's path.
template <size_t N>
void ExpectCandidates(const CandidateCase (&cases)[N]) {
  HostFiles files;  // one cache for the whole table, as in a run
  for (const CandidateCase& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.name));
    EXPECT_EQ(FindFirst(files, k.prefixes, k.name), k.first);
    EXPECT_EQ(ByCandidates(k.prefixes, k.name), k.first);
  }
}

}  // namespace lstchk::testing

#endif
