/*
 * Resolves a DOS name in two steps: Locate finds the directory, then Match looks up the last
 * component in its cached names. Match dereferences the directory, so callers rule out a null one
 * first.
 */
#include "textio/host_lookup.h"

#include <cerrno>

#include "textio/dos_name.h"
#include "textio/host_fs.h"

namespace lstchk {

namespace {

// The kind of what the exact path names, following links.
EntryKind KindOfPath(const std::string& path, struct stat* st) {
  if (stat(path.c_str(), st) != 0) return EntryKind::kMissing;
  if (S_ISREG(st->st_mode)) return EntryKind::kFile;
  if (S_ISDIR(st->st_mode)) return EntryKind::kDirectory;
  return EntryKind::kOther;
}

}  // namespace

// The last component is a view into `name`, which must outlive the result.
Located Locate(DirCache& cache, std::string_view name, int64_t now) {
  NameScan scan = ScanName(name);
  return Located{ResolveDirPart(cache, name.substr(0, scan.dirLength), scan.dirHash, now),
                 name.substr(scan.dirLength), scan.lastHash, scan.wildcards};
}

void ReadAgain(DirCache& cache, CachedDir& dir, int64_t now) {
  dir.stale = true;
  Refresh(cache, dir, now);
}

EntryKind Match(DirCache& cache, const Located& at, Wanted wanted, std::string* path) {
  // With no names to compare, the spelling must match exactly and `wanted` plays no part.
  if (!at.dir->listed) {
    *path = JoinPath(at.dir->path, at.last);
    // The host would read the name only up to its NUL: some other file.
    if (HasNul(at.last)) return EntryKind::kMissing;
    struct stat st;
    return KindOfPath(*path, &st);
  }
  EntryKind kind = EntryKind::kMissing;
  if (const DirEntry* e = FindEntry(cache, *at.dir, at.last, at.lastHash, wanted, &kind)) {
    *path = JoinPath(at.dir->path, e->name);
    return kind;
  }
  *path = JoinPath(at.dir->path, at.last);
  // A directory found where a file was wanted is reported as such, so opening for reading fails
  // with kAccessError, not kFileNotFound.
  for (Wanted other : {Wanted::kNotDirectory, Wanted::kDirectory})
    if (other != wanted && FindEntry(cache, *at.dir, at.last, at.lastHash, other, &kind))
      return kind;
  return EntryKind::kMissing;
}

// Call it straight after the failure, before another call changes errno.
int LastErrnoNumber() { return ErrorNumberOf(errno); }

}  // namespace lstchk
