// What the tests of host names and the directory cache share: names as the
// settings file writes them, the cache's clock moved by the test, and what
// a directory or an output holds on the disk, seen past the program.
#ifndef LSTCHK_TESTS_TEXTIO_TEXTIO_SUPPORT_H
#define LSTCHK_TESTS_TEXTIO_TEXTIO_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/dir_cache.h"
#include "host/dos_name.h"
#include "host/os_files.h"
#include "support/os_faults.h"
#include "support/temp_dir.h"
#include "textio/files.h"
#include "textio/text.h"

namespace lstchk::testing {

// A host path as the settings file stores it: upper case, backslashes.
inline Text Dos(const std::string& path) {
  Text name = UpperCase(path);
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// A path with a drive letter: its own where the host has drives, else C:,
// which names the one tree.
inline Text OnDrive(const Text& path) {
  return WithoutDrive(path).size() < path.size() ? path : "C:" + path;
}

// The first line of the file a name opens for reading (as file 4, closed
// again), or "error N" when it cannot be opened.
inline Text FirstLine(Files& files, const Text& name) {
  OpenForReading(files, name, 4);
  if (LastError(files) != 0) return "error " + IntToText(LastError(files));
  Text line = NextLine(files, 4);
  CloseFile(files, 4);
  return line;
}

// A last component: whether it names a file, and what opening it gives.
struct NameCase {
  const char* name;
  bool exists;
  Text firstLine;
};

// Each name looked up and opened in the directory a DOS directory part
// names; a lookup records no error.
template <size_t N>
void ExpectNames(Files& files, const Text& dirPart, const NameCase (&cases)[N]) {
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Text name = dirPart + c.name;
    EXPECT_EQ(FileExists(files, name), c.exists);
    EXPECT_EQ(LastError(files), 0);
    EXPECT_EQ(FirstLine(files, name), c.firstLine);
  }
}

// Longer than the 50 ms the cache goes without looking at a directory.
constexpr int64_t k100ms = 100'000'000;

// The cache's entry for a directory, found by the directory's identity:
// the cache keys it by the path it built, in the host's spelling.
inline CachedDir* CachedDirOf(Files& files, const std::string& path) {
  const OsStat st = OsStatPath(path);
  for (auto& [key, dir] : files.fs.cache->dirs)
    if (dir->exists && dir->volume == st.volume && dir->fileId == st.fileId) return dir.get();
  return nullptr;
}

// Names in the order the directory lists them, but those starting with a
// point.
inline std::vector<std::string> Listed(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    const std::string name = entry.path().filename().string();
    if (name[0] != '.') names.push_back(name);
  }
  return names;
}

// The names in a directory that match one case-insensitively, as they are
// spelled on the disk.
inline std::vector<std::string> SpelledOnDisk(const std::string& dir, const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& listed : Listed(dir))
    if (SameUpper(listed, name)) found.push_back(listed);
  return found;
}

// What an output open under the number holds on the disk so far. A host
// with sharing modes lets no one else open an output while the program
// writes it: then it is read through the program's own handle.
inline Text WrittenSoFar(const Files& files, int number, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (in.is_open())
    return Text(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  Text bytes;
  std::vector<char> block(kReadBlockBytes);
  for (int64_t at = 0;;) {
    const OsMoved read = OsReadAt(files.table[number].handle, block.data(), block.size(), at);
    if (read.bytes <= 0) break;
    bytes.append(block.data(), static_cast<size_t>(read.bytes));
    at += read.bytes;
  }
  return bytes;
}

// The answer by the path of each candidate, on a cache of its own.
inline int ByCandidates(const std::vector<Text>& prefixes, const Text& name) {
  Files files;
  for (size_t i = 0; i < prefixes.size(); ++i)
    if (FileExists(files, prefixes[i] + name)) return static_cast<int>(i);
  return -1;
}

inline FoundFile Found(Files& files, const std::vector<Text>& prefixes, const Text& name) {
  return FindFirstExisting(files, prefixes.data(), static_cast<int>(prefixes.size()), name);
}

inline int FindFirst(Files& files, const std::vector<Text>& prefixes, const Text& name) {
  return Found(files, prefixes, name).at;
}

// A name looked up through a list of prefixes, and the position of the
// first that holds it (-1: none).
struct CandidateCase {
  std::vector<Text> prefixes;
  Text name;
  int first;
};

// Each case answered alike by the lookup through the list and by the
// lookup of each candidate's path.
template <size_t N>
void ExpectCandidates(const CandidateCase (&cases)[N]) {
  Files files;  // one cache for the whole table, as in a run
  for (const CandidateCase& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.name));
    EXPECT_EQ(FindFirst(files, k.prefixes, k.name), k.first);
    EXPECT_EQ(ByCandidates(k.prefixes, k.name), k.first);
  }
}

// Takes every write permission away: the read-only attribute where the
// host has one.
inline void MakeReadOnly(const std::string& path) {
  namespace fs = std::filesystem;
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace lstchk::testing

#endif
