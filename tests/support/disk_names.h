// What the tests of DOS names on the host share, whichever layer they
// test: names as the settings file writes them, what a directory or an
// output holds on the disk, seen past the program.
#ifndef LSTCHK_TESTS_SUPPORT_DISK_NAMES_H
#define LSTCHK_TESTS_SUPPORT_DISK_NAMES_H

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/dos_name.h"
#include "host/name_index.h"
#include "host/os_files.h"

namespace lstchk::testing {

// A host path as the settings file stores it: upper case, backslashes.
inline std::string Dos(const std::string& path) {
  std::string name = path;
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// A path with a drive letter: its own where the host has drives, else C:,
// which names the one tree.
inline std::string OnDrive(const std::string& path) {
  return WithoutDrive(path).size() < path.size() ? path : "C:" + path;
}

// Longer than the 50 ms the cache goes without looking at a directory.
constexpr int64_t k100ms = 100'000'000;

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

// What an output open as the handle holds on the disk so far. A host with
// sharing modes lets no one else open an output while the program writes
// it: then it is read through the program's own handle.
inline std::string WrittenSoFar(OsHandle handle, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (in.is_open())
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::string bytes;
  std::vector<char> block(size_t{64} << 10);
  for (int64_t at = 0;;) {
    const OsMoved read = OsReadAt(handle, block.data(), block.size(), at);
    if (read.bytes <= 0) break;
    bytes.append(block.data(), static_cast<size_t>(read.bytes));
    at += read.bytes;
  }
  return bytes;
}

// Takes every write permission away: the read-only attribute where the
// host has one.
inline void MakeReadOnly(const std::string& path) {
  namespace fs = std::filesystem;
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace lstchk::testing

#endif
