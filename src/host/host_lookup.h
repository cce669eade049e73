// Helpers shared by the host operations: a DOS name split and resolved
// through the directory cache, and the entry its last component names.
// Defined in host_lookup.cpp and host_fs.cpp (FileExistsMarking).
#ifndef LSTCHK_HOST_HOST_LOOKUP_H
#define LSTCHK_HOST_HOST_LOOKUP_H

#include <string>
#include <string_view>

#include "host/dir_cache.h"
#include "host/error_numbers.h"
#include "host/host_fs.h"
#include "host/os_files.h"

namespace lstchk {

inline bool HasNul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

// A name the cache answered for that is not there any more: the cache was
// behind, so its directory is read again and the answer given afresh.
inline bool Vanished(const OsError& error) {
  return error.number == kFileNotFound || error.number == kPathNotFound;
}

// A name split at its last separator, with its directory resolved.
struct Located {
  CachedDir* dir = nullptr;  // nullptr: the directory part does not resolve
  std::string_view last;     // the last component as written
  uint64_t lastHash = 0;     // its UpperHash
  bool pattern = false;      // it holds wildcards
};

Located Locate(DirCache& cache, std::string_view name, int64_t now);

// The host path and kind of the entry a last component names, preferring
// the wanted kind; a listed directory is searched, else the exact name is
// tried. With no entry of the wanted kind, the path is the name as given
// and the kind is what else bears the name (kMissing for nothing).
EntryKind Match(DirCache& cache, const Located& at, Wanted wanted, std::string* path);

// Where the program writes under a DOS name: the directory the name is in,
// read again first (the program's own operation sees it as it is now), and
// the host path and kind that Match gives for anything but a directory; or
// the failure: 76 when the directory part does not resolve or there is no
// last component, 75 when a directory bears the name.
struct OutputPlace {
  CachedDir* dir = nullptr;
  std::string path;
  EntryKind kind = EntryKind::kMissing;
  OsError error;
};
OutputPlace LocateOutput(DirCache& cache, std::string_view name, int64_t now);

enum class Answer { kNo, kYes, kStale };

// The measure of a found file: its length and, where the host's measure
// gives it, which file it is.
void TakeMeasure(const OsStat& st, FoundFile* found);

// Whether the file the cache shows by its name on disk in dir is there:
// one stat, which also measures it, into *found (a length of 0 and no
// identity for a pattern).
// A name the cache holds and the disk does not means the cache is behind:
// kStale when its directory is to be read again and the answer given
// afresh, kNo when the read bound holds the reading back.
Answer ConfirmFile(DirCache& cache, CachedDir& dir, std::string_view name, bool pattern,
                   FoundFile* found);

// HostFileExists for a lookup through the list, one of a name with
// wildcards or separators included: while the cache is marking, the file
// it found is marked reached, as the list's own lookups mark theirs.
bool FileExistsMarking(HostFs& fs, std::string_view name, FoundFile* found);

}  // namespace lstchk

#endif
