#include "textio/dir_cache.h"

#include <cstring>

#include "textio/dos_name.h"

namespace lstchk {

namespace {

constexpr int64_t kCoarseNanos = 2'000'000'000;
constexpr int64_t kReadBoundFactor = 10;
constexpr size_t kMaxPrefixes = 8192;  // slots

bool SameIdentity(const CachedDir& dir, const OsStat& st) {
  return dir.volume == st.volume && dir.fileId == st.fileId &&
         dir.modifiedNanos == st.modifiedNanos && dir.changedNanos == st.changedNanos;
}

void TakeIdentity(CachedDir& dir, const OsStat& st) {
  dir.volume = st.volume;
  dir.fileId = st.fileId;
  dir.modifiedNanos = st.modifiedNanos;
  dir.changedNanos = st.changedNanos;
}

bool SameEntries(const std::vector<DirEntry>& a, const std::vector<DirEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].name != b[i].name) return false;
  return true;
}

void IndexEntries(CachedDir& dir) {
  dir.byUpper.Reset(dir.entries.size());
  for (size_t i = 0; i < dir.entries.size(); ++i) {
    DirEntry& entry = dir.entries[i];
    entry.nextSame = -1;
    uint64_t hash = entry.upperHash = UpperHash(entry.name);
    int32_t first = dir.byUpper.Probe(hash, [&](int32_t other) {
      return SameUpper(dir.entries[other].name, entry.name);
    });
    if (first < 0) {
      dir.byUpper.Insert(hash, static_cast<int32_t>(i));
      continue;
    }
    // Names that differ only in case are chained in the order listed.
    while (dir.entries[first].nextSame >= 0) first = dir.entries[first].nextSame;
    dir.entries[first].nextSame = static_cast<int32_t>(i);
  }
}

void AddName(void* context, const char* name, EntryKind kind) {
  static_cast<std::vector<DirEntry>*>(context)->push_back(DirEntry{name, kind, -1, 0});
}

// Reads the names of a directory; returns false when it cannot be listed.
bool ReadNames(DirCache& cache, CachedDir& dir, OsStat& st) {
  cache.readBuffer.clear();
  return OsListDirectory(dir.path, &st, AddName, &cache.readBuffer);
}

void Read(DirCache& cache, CachedDir& dir) {
  const int64_t started = FineNow(cache.clock);
  bool wasExists = dir.exists, wasListed = dir.listed;
  OsStat st;
  bool changed = false;
  if (ReadNames(cache, dir, st)) {
    dir.exists = dir.listed = true;
    dir.coarse = WallNow() - st.modifiedNanos < kCoarseNanos;
    if (!SameEntries(dir.entries, cache.readBuffer)) {
      dir.entries.swap(cache.readBuffer);
      IndexEntries(dir);
      changed = true;
    }
  } else {
    // Not listable: with no read permission the directory may still be
    // searched, and lookups fall back to a stat of the exact path.
    st = OsStatPath(dir.path);
    dir.exists = st.kind == EntryKind::kDirectory;
    dir.listed = false;
    dir.coarse = false;
    dir.entries.clear();
    dir.byUpper.Clear();
  }
  if (dir.exists) TakeIdentity(dir, st);
  const bool presenceChanged = wasExists != dir.exists || wasListed != dir.listed;
  // Only names that others were found through can change what a
  // directory part resolves to: a download directory's own files cannot.
  if (presenceChanged || (changed && dir.walkedThrough)) ++cache.epoch;
  if (presenceChanged || changed) {
    ++dir.generation;
    ++cache.changes;
  }
  dir.stale = dir.changed = false;
  // Stamped when the read ends, so that a long read is not due again at
  // once, and timed for the read bound.
  dir.readEndedAt = FineNow(cache.clock);
  dir.readNanos = dir.readEndedAt - started;
  dir.checkedAt = CoarseNow(cache.clock);
}

bool MayReadAgain(const DirCache& cache, const CachedDir& dir) {
  return FineNow(cache.clock) - dir.readEndedAt >= kReadBoundFactor * dir.readNanos;
}

// One stat: the directory is (or is not) there as it was when last read.
bool StillTheSame(const CachedDir& dir) {
  const OsStat st = OsStatPath(dir.path);
  const bool present = st.kind == EntryKind::kDirectory;
  return present == dir.exists && (!present || SameIdentity(dir, st));
}

}  // namespace

void JoinPathInto(std::string_view dir, std::string_view name, std::string& path) {
  path.assign(dir);
  if (!dir.empty() && dir.back() != OsSeparator()) path.push_back(OsSeparator());
  path.append(name);
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string path;
  path.reserve(dir.size() + name.size() + 1);
  JoinPathInto(dir, name, path);
  return path;
}

EntryKind KindOfPath(const std::string& path) { return OsStatPath(path).kind; }

CachedDir& DirNode(DirCache& cache, std::string_view path) {
  auto it = cache.dirs.find(path);
  if (it == cache.dirs.end()) {
    auto node = std::make_unique<CachedDir>();
    node->path.assign(path);
    it = cache.dirs.emplace(node->path, std::move(node)).first;
  }
  return *it->second;
}

void Refresh(DirCache& cache, CachedDir& dir, int64_t now) {
  if (dir.stale) return Read(cache, dir);
  if (now - dir.checkedAt <= CheckDueNanos()) return;
  // A coarse directory is read, not checked; a change already seen needs
  // no second look.
  if (!dir.coarse && !dir.changed && StillTheSame(dir)) {
    dir.checkedAt = now;
    return;
  }
  if (MayReadAgain(cache, dir)) return Read(cache, dir);
  // Until then the names read last stand.
  dir.changed = true;
  dir.checkedAt = now;
}

EntryKind KindOf(DirCache& cache, const CachedDir& dir, const DirEntry& entry) {
  if (entry.kind != EntryKind::kUnknown) return entry.kind;
  JoinPathInto(dir.path, entry.name, cache.path);
  return KindOfPath(cache.path);  // kMissing for a dangling link
}

const DirEntry* FindEntry(DirCache& cache, const CachedDir& dir, std::string_view name,
                          Wanted wanted, EntryKind* kind) {
  return FindEntry(cache, dir, name, UpperHash(name), wanted, kind);
}

const DirEntry* FindEntry(DirCache& cache, const CachedDir& dir, std::string_view name,
                          uint64_t upperHash, Wanted wanted, EntryKind* kind) {
  // A name holding NUL finds nothing: no host name holds one.
  int32_t first = dir.byUpper.Probe(upperHash, [&](int32_t entry) {
    return SameUpper(dir.entries[entry].name, name);
  });
  if (first < 0) return nullptr;
  const DirEntry* best = nullptr;
  EntryKind bestKind = EntryKind::kMissing;
  for (int32_t i = first; i >= 0; i = dir.entries[i].nextSame) {
    const DirEntry& entry = dir.entries[i];
    EntryKind k = KindOf(cache, dir, entry);
    bool fits = wanted == Wanted::kFile        ? k == EntryKind::kFile
                : wanted == Wanted::kDirectory ? k == EntryKind::kDirectory
                                               : k == EntryKind::kFile || k == EntryKind::kOther;
    if (!fits) continue;
    if (entry.name == name) {
      *kind = k;
      return &entry;
    }
    if (best == nullptr || entry.name < best->name) {
      best = &entry;
      bestKind = k;
    }
  }
  *kind = bestKind;
  return best;
}

bool ReadAgainSoon(DirCache& cache, CachedDir& dir) {
  if (MayReadAgain(cache, dir)) {
    ForgetDirectory(cache, dir);
    return true;
  }
  dir.changed = true;
  return false;
}

void ForgetDirectory(DirCache& cache, const CachedDir& dir) {
  for (auto& [path, node] : cache.dirs)
    if (node.get() == &dir ||
        (dir.exists && node->exists && node->volume == dir.volume && node->fileId == dir.fileId))
      node->stale = true;
  ++cache.epoch;
}

namespace {

CachedDir* WalkOnDisk(DirCache& cache, const std::string& start, std::string_view rest,
                      int64_t now) {
  CachedDir* dir = &DirNode(cache, start);
  Refresh(cache, *dir, now);
  bool ok = ForEachComponent(rest, [&](std::string_view component) {
    if (!dir->exists || component.find('\0') != std::string_view::npos) return false;
    if (component == ".") return true;
    std::string childPath;
    if (component == ".." || !dir->listed) {
      childPath = JoinPath(dir->path, component);
    } else {
      EntryKind kind;
      const DirEntry* entry = FindEntry(cache, *dir, component, Wanted::kDirectory, &kind);
      dir->walkedThrough = true;
      if (entry == nullptr) return false;
      childPath = JoinPath(dir->path, entry->name);
    }
    dir = &DirNode(cache, childPath);
    Refresh(cache, *dir, now);
    return true;
  });
  return ok && dir->exists ? dir : nullptr;
}

CachedDir* Walk(DirCache& cache, std::string_view dirPart, int64_t now) {
  std::string_view rest;
  const std::string start = OsStartOf(dirPart, &rest);
  std::string reduced;
  if (OsReadsNamesAsText() && ReduceDotComponents(rest, &reduced)) rest = reduced;
  return WalkOnDisk(cache, start, rest, now);
}

}  // namespace

PrefixTable::Slot& PrefixTable::Find(std::string_view key, uint64_t hash) {
  if (slots.empty()) slots.resize(64);
  size_t mask = slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots[i];
    if (!slot.used || (slot.hash == hash && slot.key == key)) return slot;
  }
}

PrefixTable::Slot& PrefixTable::Add(std::string_view key, uint64_t hash) {
  if ((used + 1) * 2 > slots.size()) {
    std::vector<Slot> old;
    old.swap(slots);
    // Callers give names of their own choosing: past a bound the memo
    // starts again rather than grow without end.
    slots.resize(old.size() >= kMaxPrefixes ? 64 : old.size() * 2);
    used = 0;
    if (old.size() < kMaxPrefixes)
      for (Slot& s : old)
        if (s.used) Add(s.key, s.hash).value = s.value;
  }
  Slot& slot = Find(key, hash);
  slot.used = true;
  slot.hash = hash;
  slot.key.assign(key);
  ++used;
  return slot;
}

CachedDir* ResolveDirPart(DirCache& cache, std::string_view dirPart, uint64_t dirHash,
                          int64_t now) {
  PrefixTable::Slot& memo = cache.prefixes.Find(dirPart, dirHash);
  if (memo.used && memo.value.epoch == cache.epoch &&
      now - memo.value.resolvedAt <= CheckDueNanos()) {
    CachedDir* dir = memo.value.dir;
    if (dir != nullptr) Refresh(cache, *dir, now);
    // A refresh that changed names may have changed what this part names.
    if (memo.value.epoch == cache.epoch) return dir;
  }
  CachedDir* dir = Walk(cache, dirPart, now);
  PrefixTable::Slot& slot = memo.used ? memo : cache.prefixes.Add(dirPart, dirHash);
  slot.value = ResolvedPrefix{dir, now, cache.epoch};
  return dir;
}

CachedDir* ResolveListed(DirCache& cache, ListedPrefix& memo, std::string_view prefix,
                         int64_t now) {
  // The common way, so that the copy never says more than the memo would.
  uint64_t hash = BytesHash(prefix);
  CachedDir* dir = ResolveDirPart(cache, prefix, hash, now);
  const PrefixTable::Slot& slot = cache.prefixes.Find(prefix, hash);
  memo.key.assign(prefix);
  memo.value = slot.used ? slot.value : ResolvedPrefix{dir, now, cache.epoch};
  memo.value.dir = dir;
  return dir;
}

}  // namespace lstchk
