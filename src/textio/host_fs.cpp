#include "textio/host_fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "textio/dir_cache.h"
#include "textio/dos_name.h"
#include "textio/files.h"

namespace lstchk {

HostFs::HostFs() : cache(std::make_unique<DirCache>()) {}
HostFs::~HostFs() = default;
HostFs::HostFs(HostFs&&) noexcept = default;
HostFs& HostFs::operator=(HostFs&&) noexcept = default;

namespace {

bool HasNul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

// Read-only on the host: no write permission bit at all.
bool IsReadOnly(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// A name split at its last separator, with its directory resolved.
struct Located {
  CachedDir* dir = nullptr;  // nullptr: the directory part does not resolve
  std::string_view last;     // the last component as written
};

Located Locate(DirCache& cache, std::string_view name, int64_t now) {
  size_t cut = DirPartLength(name);
  return Located{ResolveDirPart(cache, name.substr(0, cut), now), name.substr(cut)};
}

// For the program's own operations on a directory, which must see it as
// it is now rather than as it was up to 50 ms ago.
void ReadAgain(DirCache& cache, CachedDir& dir, int64_t now) {
  dir.stale = true;
  Refresh(cache, dir, now);
}

// The kind of what the exact path names, following links.
EntryKind KindOfPath(const std::string& path, struct stat* st) {
  if (stat(path.c_str(), st) != 0) return EntryKind::kMissing;
  if (S_ISREG(st->st_mode)) return EntryKind::kFile;
  if (S_ISDIR(st->st_mode)) return EntryKind::kDirectory;
  return EntryKind::kOther;
}

// The host path and kind of the entry a last component names, preferring
// the wanted kind; a listed directory is searched, else the exact name is
// tried. With no entry of the wanted kind, the path is the name as given
// and the kind is what else bears the name (kMissing for nothing).
EntryKind Match(DirCache& cache, const Located& at, Wanted wanted, std::string* path) {
  if (!at.dir->listed) {
    *path = JoinPath(at.dir->path, at.last);
    struct stat st;
    return KindOfPath(*path, &st);
  }
  EntryKind kind = EntryKind::kMissing;
  if (const DirEntry* e = FindEntry(cache, *at.dir, at.last, wanted, &kind)) {
    *path = JoinPath(at.dir->path, e->name);
    return kind;
  }
  *path = JoinPath(at.dir->path, at.last);
  for (Wanted other : {Wanted::kNotDirectory, Wanted::kDirectory})
    if (other != wanted && FindEntry(cache, *at.dir, at.last, other, &kind)) return kind;
  return EntryKind::kMissing;
}

int OpenError() { return ErrorNumberOf(errno); }

int ClearNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) return OpenError();
  return kNoError;
}

int OpenExisting(const std::string& path, EntryKind kind, int* fd) {
  if (kind == EntryKind::kOther) {
    // O_NONBLOCK makes a FIFO without a reader fail with ENXIO at once
    // instead of waiting for one.
    *fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (*fd < 0) return OpenError();
    return kNoError;
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && IsReadOnly(st)) return kAccessError;
  *fd = open(path.c_str(), O_RDWR | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
  if (*fd < 0 && errno == EACCES)  // write permission without read permission
    *fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
  return *fd < 0 ? OpenError() : kNoError;
}

}  // namespace

namespace {

// A name the cache answered for that is not there any more: the cache was
// behind, so its directory is read again and the answer given afresh.
bool Vanished(int err) { return err == ENOENT || err == ENOTDIR; }

enum class Answer { kNo, kYes, kStale };

int OpenForReadingOnce(DirCache& cache, std::string_view name, int* fd, bool* stale) {
  int64_t now = MonotonicNow();
  if (cache.heldFd >= 0) {
    if (cache.heldName == name && now - cache.heldAt <= kRecheckNanos) {
      *fd = cache.heldFd;
      cache.heldFd = -1;
      return kNoError;
    }
    DropHeld(cache);
  }
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr) return kPathNotFound;
  if (at.last.empty()) return kFileNotFound;
  std::string path;
  EntryKind kind = Match(cache, at, Wanted::kFile, &path);
  if (kind == EntryKind::kMissing) return kFileNotFound;
  if (kind != EntryKind::kFile) return kAccessError;
  // The kind was read up to 50 ms ago: O_NONBLOCK and the fstat keep a
  // FIFO put there since from blocking the open or being read.
  int opened = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (opened < 0) {
    if (Vanished(errno) && at.dir->listed) {
      ForgetDirectory(cache, *at.dir);
      *stale = true;
    }
    return OpenError();
  }
  struct stat st;
  if (fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(opened);
    return kAccessError;
  }
  *fd = opened;
  return kNoError;
}

// Whether the file the cache shows at a path is there: opened and checked,
// and held open for the measurement that follows a found file.
Answer Confirm(DirCache& cache, const CachedDir& dir, std::string_view name, bool hold,
               int64_t now) {
  DropHeld(cache);
  int fd = open(cache.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat st;
  if (fd >= 0) {
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular || !hold) {
      close(fd);
      return regular ? Answer::kYes : Answer::kNo;
    }
    cache.heldFd = fd;
    cache.heldName.assign(name);
    cache.heldAt = now;
    return Answer::kYes;
  }
  // Not readable, or no descriptor left: a stat decides.
  if (!Vanished(errno) && stat(cache.path.c_str(), &st) == 0)
    return S_ISREG(st.st_mode) ? Answer::kYes : Answer::kNo;
  ForgetDirectory(cache, dir);
  return Answer::kStale;
}

// The regular file a last component names, from the cache. The cache's no
// may lag by up to 50 ms, which no run can tell from the file coming a
// moment later; its yes is confirmed, since a found file is measured next.
Answer FileExistsOnce(DirCache& cache, std::string_view name) {
  int64_t now = MonotonicNow();
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr || at.last.empty()) return Answer::kNo;
  bool pattern = HasWildcards(at.last);
  if (!at.dir->listed) {
    if (pattern) return Answer::kNo;
    std::string path;
    return Match(cache, at, Wanted::kFile, &path) == EntryKind::kFile ? Answer::kYes : Answer::kNo;
  }
  const DirEntry* found = nullptr;
  if (!pattern) {
    EntryKind kind;
    found = FindEntry(cache, *at.dir, at.last, Wanted::kFile, &kind);
  } else {
    for (const DirEntry& entry : at.dir->entries)
      if (WildcardMatch(at.last, entry.name) && KindOf(cache, *at.dir, entry) == EntryKind::kFile) {
        found = &entry;
        break;
      }
  }
  if (found == nullptr) return Answer::kNo;
  cache.path.assign(at.dir->path);
  if (!cache.path.empty() && cache.path.back() != '/') cache.path.push_back('/');
  cache.path.append(found->name);
  return Confirm(cache, *at.dir, name, !pattern, now);
}

}  // namespace

int HostOpenForReading(HostFs& fs, std::string_view name, int* fd) {
  bool stale = false;
  int error = OpenForReadingOnce(*fs.cache, name, fd, &stale);
  if (stale) error = OpenForReadingOnce(*fs.cache, name, fd, &stale);
  return error;
}

int HostOpenForWriting(HostFs& fs, std::string_view name, int* fd) {
  DirCache& cache = *fs.cache;
  int64_t now = MonotonicNow();
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr || at.last.empty() || HasNul(at.last)) return kPathNotFound;
  ReadAgain(cache, *at.dir, now);
  std::string path;
  EntryKind kind = Match(cache, at, Wanted::kNotDirectory, &path);
  if (kind == EntryKind::kDirectory) return kAccessError;
  int error;
  if (kind == EntryKind::kMissing) {
    *fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    error = *fd < 0 ? OpenError() : kNoError;
  } else {
    error = OpenExisting(path, kind, fd);
  }
  if (error != kNoError) return error;
  struct stat st;
  if (fstat(*fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(*fd);
    return kAccessError;
  }
  if (S_ISREG(st.st_mode)) {
    ForgetDirectory(cache, *at.dir);
  } else if ((error = ClearNonBlocking(*fd)) != kNoError) {
    close(*fd);
    return error;
  }
  return kNoError;
}

void HostReleaseHeld(HostFs& fs) { DropHeld(*fs.cache); }

bool HostFileExists(HostFs& fs, std::string_view name) {
  Answer answer = FileExistsOnce(*fs.cache, name);
  if (answer == Answer::kStale) answer = FileExistsOnce(*fs.cache, name);
  return answer == Answer::kYes;
}

int HostDeleteFiles(HostFs& fs, std::string_view name) {
  DirCache& cache = *fs.cache;
  int64_t now = MonotonicNow();
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr) return kPathNotFound;
  if (at.last.empty() || HasNul(at.last)) return kFileNotFound;
  ReadAgain(cache, *at.dir, now);
  std::vector<std::string> doomed;
  std::string path;
  if (!HasWildcards(at.last)) {
    if (Match(cache, at, Wanted::kFile, &path) == EntryKind::kFile) doomed.push_back(path);
  } else if (at.dir->listed) {
    for (const DirEntry& entry : at.dir->entries)
      if (WildcardMatch(at.last, entry.name) && KindOf(cache, *at.dir, entry) == EntryKind::kFile)
        doomed.push_back(JoinPath(at.dir->path, entry.name));
  }
  if (doomed.empty()) return kFileNotFound;
  int error = kNoError;
  for (const std::string& victim : doomed) {
    struct stat st;
    if (stat(victim.c_str(), &st) != 0) error = OpenError();
    else if (IsReadOnly(st)) error = kAccessError;
    else if (unlink(victim.c_str()) != 0) error = OpenError();
    if (error != kNoError) break;
  }
  ForgetDirectory(cache, *at.dir);
  return error;
}

namespace {

struct Identity {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string upperLast;  // for a file not there yet
};

bool IdentityOf(DirCache& cache, std::string_view name, int64_t now, Identity* id) {
  if (HasNul(name)) return false;
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr || at.last.empty()) return false;
  std::string path;
  struct stat st;
  if (Match(cache, at, Wanted::kNotDirectory, &path) != EntryKind::kMissing &&
      stat(path.c_str(), &st) == 0) {
    *id = Identity{true, st.st_dev, st.st_ino, {}};
    return true;
  }
  id->exists = false;
  id->dev = at.dir->dev;
  id->ino = at.dir->ino;
  id->upperLast.assign(at.last);
  for (char& c : id->upperLast) c = UpperByte(c);
  return true;
}

}  // namespace

bool HostSameFile(HostFs& fs, std::string_view first, std::string_view second) {
  int64_t now = MonotonicNow();
  Identity a, b;
  if (!IdentityOf(*fs.cache, first, now, &a) || !IdentityOf(*fs.cache, second, now, &b)) {
    // Names that lead nowhere cannot be told apart by the host: compare
    // them as DOS would, ignoring case.
    if (first.size() != second.size()) return false;
    for (size_t i = 0; i < first.size(); ++i)
      if (UpperByte(first[i]) != UpperByte(second[i])) return false;
    return true;
  }
  return a.exists == b.exists && a.dev == b.dev && a.ino == b.ino && a.upperLast == b.upperLast;
}

}  // namespace lstchk
