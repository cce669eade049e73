#include "host/host_fs.h"

#include <vector>

#include "host/dir_cache.h"
#include "host/dos_name.h"
#include "host/error_numbers.h"
#include "host/host_lookup.h"

namespace lstchk {

HostFs::HostFs() : cache(std::make_unique<DirCache>()) {}

// The program runs on the host's own calls; the tests put in theirs.
// cppcheck-suppress unusedFunction
void UseOsCalls(HostFs& fs, const OsCalls* calls) {
  fs.os = calls;
  fs.cache->os = calls;
}
HostFs::~HostFs() = default;
HostFs::HostFs(HostFs&&) noexcept = default;
HostFs& HostFs::operator=(HostFs&&) noexcept = default;

namespace {

// The regular file a last component names, from the cache. The cache's no
// may lag by up to 50 ms, which no run can tell from the file coming a
// moment later; its yes is confirmed, since a found file is measured by it.
// With `marks`, the entry found is marked reached (DirCache::marking).
Answer FileExistsOnce(DirCache& cache, std::string_view name, bool marks, FoundFile* found) {
  int64_t now = cache.os->monotonicNow();
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr || at.last.empty()) return Answer::kNo;
  if (!at.dir->listed) {
    // Only an exact name can be tried where the names cannot be read.
    if (at.pattern || HasNul(at.last)) return Answer::kNo;
    const OsStat st = StatExact(cache, *at.dir, at.last);
    if (st.kind != EntryKind::kFile) return Answer::kNo;
    TakeMeasure(st, found);
    return Answer::kYes;
  }
  const DirEntry* entry = nullptr;
  if (!at.pattern) {
    EntryKind kind;
    entry = FindEntry(cache, *at.dir, at.last, at.lastHash, Wanted::kFile, &kind);
  } else {
    for (const DirEntry& e : at.dir->entries)
      if (WildcardMatch(at.last, NameOf(*at.dir, e)) &&
          KindOf(cache, *at.dir, e) == EntryKind::kFile) {
        entry = &e;
        break;
      }
  }
  if (entry == nullptr) return Answer::kNo;
  const Answer answer = ConfirmFile(cache, *at.dir, NameOf(*at.dir, *entry), at.pattern, found);
  if (answer == Answer::kYes && marks) MarkReached(*at.dir, *entry);
  return answer;
}

bool FileExists(HostFs& fs, std::string_view name, bool marks, FoundFile* found) {
  FoundFile measured;
  Answer answer = FileExistsOnce(*fs.cache, name, marks, &measured);
  if (answer == Answer::kStale) answer = FileExistsOnce(*fs.cache, name, marks, &measured);
  if (answer != Answer::kYes) return false;
  if (found != nullptr) {
    measured.at = found->at;
    *found = measured;
  }
  return true;
}

}  // namespace

bool HostFileExists(HostFs& fs, std::string_view name, FoundFile* found) {
  return FileExists(fs, name, false, found);
}

bool FileExistsMarking(HostFs& fs, std::string_view name, FoundFile* found) {
  return FileExists(fs, name, fs.cache->marking, found);
}

// Every yes of a lookup confirmed the file by measuring it at the cache's
// scratch path, which holds that path until the next lookup.
bool HostFoundIsOpen(const HostFs& fs, const OsOpenName& open) {
  return OsIsOpenFile(fs.cache->path, open);
}

OsStat HostStatOfName(HostFs& fs, std::string_view name) {
  DirCache& cache = *fs.cache;
  const Located at = Locate(cache, name, cache.os->monotonicNow());
  if (at.dir == nullptr || at.last.empty() || at.pattern || HasNul(at.last)) return OsStat{};
  if (!at.dir->listed) return cache.os->statPath(JoinPath(at.dir->path, at.last));
  // The entry itself, by the name the disk gives it, in the order a
  // lookup prefers them.
  const DirEntry* entry = nullptr;
  EntryKind kind = EntryKind::kMissing;
  for (Wanted wanted : {Wanted::kFile, Wanted::kNotDirectory, Wanted::kDirectory})
    if (entry == nullptr) entry = FindEntry(cache, *at.dir, at.last, at.lastHash, wanted, &kind);
  if (entry == nullptr) return OsStat{};
  return cache.os->statPath(JoinPath(at.dir->path, NameOf(*at.dir, *entry)));
}

namespace {

struct Identity {
  bool exists = false;
  uint64_t volume = 0;
  uint64_t fileId = 0;
  std::string upperLast;  // for a file not there yet
};

bool IdentityOf(DirCache& cache, std::string_view name, int64_t now, Identity* id) {
  if (HasNul(name)) return false;
  Located at = Locate(cache, name, now);
  if (at.dir == nullptr || at.last.empty()) return false;
  std::string path;
  if (Match(cache, at, Wanted::kNotDirectory, &path) != EntryKind::kMissing) {
    const OsStat st = cache.os->statPath(path);
    if (st.kind != EntryKind::kMissing) {
      *id = Identity{true, st.volume, st.fileId, {}};
      return true;
    }
  }
  id->exists = false;
  id->volume = at.dir->volume;
  id->fileId = at.dir->fileId;
  id->upperLast.assign(at.last);
  for (char& c : id->upperLast) c = UpperByte(c);
  return true;
}

}  // namespace

namespace {

// One directory component walked as ResolveDirPart walks it, appended to
// *spelled as the disk spells it; the directory it leads to, or nullptr
// past the first one that is not there.
CachedDir* SpellDirectory(DirCache& cache, CachedDir* dir, std::string_view component, int64_t now,
                          std::string* spelled) {
  std::string_view name = component;
  if (dir != nullptr && dir->exists && dir->listed && component != "." && component != "..") {
    EntryKind kind;
    const DirEntry* entry = FindEntry(cache, *dir, component, Wanted::kDirectory, &kind);
    if (entry == nullptr) dir = nullptr;
    else name = NameOf(*dir, *entry);
  }
  spelled->append(name);
  if (dir == nullptr || !dir->exists) return nullptr;
  if (component == ".") return dir;
  CachedDir* child = &DirNode(cache, JoinPath(dir->path, name));
  Refresh(cache, *child, now);
  return child;
}

// Where a host reads "." and ".." as text, ".." goes back to the directory
// the component before it was walked from, whether or not that component
// exists; one with nothing before it goes to the parent (from the root it
// stays at the root).
CachedDir* SpellDotAsText(DirCache& cache, CachedDir* dir, std::string_view component,
                          bool fromRoot, std::vector<CachedDir*>& walkedFrom, int64_t now,
                          std::string* spelled) {
  spelled->append(component);
  if (component == ".") return dir;
  if (!walkedFrom.empty()) {
    dir = walkedFrom.back();
    walkedFrom.pop_back();
    return dir;
  }
  if (fromRoot || dir == nullptr || !dir->exists) return dir;
  CachedDir* parent = &DirNode(cache, JoinPath(dir->path, component));
  Refresh(cache, *parent, now);
  return parent;
}

// The directory part spelled into *spelled, each component the disk holds
// as the disk spells it.
void SpellDirectoryPart(DirCache& cache, std::string_view dirPart, int64_t now,
                        std::string* spelled) {
  std::string_view walked;
  const std::string start = OsStartOf(dirPart, &walked);
  const std::string_view rest = WithoutDrive(walked);
  const bool asText = OsReadsNamesAsText();
  const bool fromRoot = !rest.empty() && IsSeparator(rest.front());
  spelled->assign(dirPart.substr(0, dirPart.size() - rest.size()));
  CachedDir* dir = &DirNode(cache, start);
  Refresh(cache, *dir, now);
  std::vector<CachedDir*> walkedFrom;  // as text: the directory before each component
  for (size_t i = 0; i < rest.size();) {
    if (IsSeparator(rest[i])) {
      spelled->push_back(rest[i++]);
      continue;
    }
    size_t end = i;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view component = rest.substr(i, end - i);
    i = end;
    if (asText && (component == "." || component == "..")) {
      dir = SpellDotAsText(cache, dir, component, fromRoot, walkedFrom, now, spelled);
      continue;
    }
    if (asText) walkedFrom.push_back(dir);
    dir = SpellDirectory(cache, dir, component, now, spelled);
  }
}

}  // namespace

std::string HostDiskSpelling(HostFs& fs, std::string_view name, bool forWriting) {
  if (HasNul(name)) return std::string(name);
  DirCache& cache = *fs.cache;
  const int64_t now = cache.os->monotonicNow();
  const size_t dirLength = DirPartLength(name);
  std::string spelled;
  SpellDirectoryPart(cache, name.substr(0, dirLength), now, &spelled);
  const Located at = Locate(cache, name, now);
  const DirEntry* entry = nullptr;
  if (at.dir != nullptr && at.dir->listed && !at.last.empty() && !at.pattern) {
    EntryKind kind;
    entry = FindEntry(cache, *at.dir, at.last, at.lastHash,
                      forWriting ? Wanted::kNotDirectory : Wanted::kFile, &kind);
  }
  spelled.append(entry != nullptr ? NameOf(*at.dir, *entry) : name.substr(dirLength));
  return spelled;
}

bool HostSameFile(HostFs& fs, std::string_view first, std::string_view second) {
  int64_t now = fs.cache->os->monotonicNow();
  Identity a, b;
  if (!IdentityOf(*fs.cache, first, now, &a) || !IdentityOf(*fs.cache, second, now, &b)) {
    // Names that lead nowhere cannot be told apart by the host: compare
    // them as DOS would, ignoring case.
    return SameUpper(first, second);
  }
  return a.exists == b.exists && a.volume == b.volume && a.fileId == b.fileId &&
         a.upperLast == b.upperLast;
}

}  // namespace lstchk
