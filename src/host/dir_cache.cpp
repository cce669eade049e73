#include "host/dir_cache_internal.h"

#include <bit>
#include <cstring>

#include "host/dos_name.h"
#include "host/error_numbers.h"

namespace lstchk {

namespace {

constexpr int64_t kCoarseNanos = 2'000'000'000;
constexpr int64_t kReadBoundFactor = 10;
constexpr size_t kMaxPrefixes = 8192;  // slots
static_assert(sizeof(DirEntry) == 20, "a cached name costs its bytes and 20");
// Directories held open at once: the download directories and a few
// more, well within any limit on open files.
constexpr int kMaxHeldHandles = 64;

// The handle names what the path named at the read before: a read drops it.
void DropHandle(DirCache& cache, CachedDir& dir) {
  if (dir.handle != kNoHandle) {
    cache.os->closeDirectory(dir.handle);
    --cache.heldHandles;
  }
  dir.handle = kNoHandle;
  dir.handleTried = false;
}

// JoinPath into `path`, reusing its storage.
void JoinPathInto(std::string_view dir, std::string_view name, std::string& path) {
  path.assign(dir);
  if (!dir.empty() && dir.back() != OsSeparator()) path.push_back(OsSeparator());
  path.append(name);
}

// The directory is the one read last, unchanged since.
bool Unchanged(const CachedDir& dir, const OsStat& st) {
  return dir.volume == st.volume && dir.fileId == st.fileId &&
         dir.modifiedNanos == st.modifiedNanos && dir.changedNanos == st.changedNanos;
}

void TakeIdentity(CachedDir& dir, const OsStat& st) {
  dir.volume = st.volume;
  dir.fileId = st.fileId;
  dir.modifiedNanos = st.modifiedNanos;
  dir.changedNanos = st.changedNanos;
}

bool SameEntries(const CachedDir& dir, const DirNames& read) {
  if (dir.entries.size() != read.entries.size() || dir.names != read.names) return false;
  for (size_t i = 0; i < dir.entries.size(); ++i)
    if (dir.entries[i].kind != read.entries[i].kind ||
        NameOf(dir, dir.entries[i]) != NameIn(read.names, read.entries[i]))
      return false;
  return true;
}

void IndexEntries(CachedDir& dir) {
  dir.byUpper.Reset(dir.entries.size());
  for (size_t i = 0; i < dir.entries.size(); ++i) {
    DirEntry& entry = dir.entries[i];
    const std::string_view name = NameOf(dir, entry);
    entry.nextSame = -1;
    entry.alone = true;
    const uint64_t hash = UpperHash(name);
    int32_t first = dir.byUpper.Probe(hash, [&](int32_t other) {
      return SameUpper(NameOf(dir, dir.entries[other]), name);
    });
    if (first < 0) {
      dir.byUpper.Insert(hash, static_cast<int32_t>(i));
      continue;
    }
    // Names that differ only in case are chained in the order listed.
    dir.entries[first].alone = false;
    entry.alone = false;
    while (dir.entries[first].nextSame >= 0) first = dir.entries[first].nextSame;
    dir.entries[first].nextSame = static_cast<int32_t>(i);
  }
}

// The names of one directory take at most 4 GiB: past that the directory
// counts as one that cannot be listed, where exact names are still found.
struct Gathered {
  DirNames* read;
  bool tooMany = false;
};

void AddName(void* context, const char* name, EntryKind kind) {
  Gathered& gathered = *static_cast<Gathered*>(context);
  DirNames& read = *gathered.read;
  const size_t size = std::strlen(name);
  if (gathered.tooMany || size > UINT16_MAX || read.names.size() + size > UINT32_MAX) {
    gathered.tooMany = true;
    return;
  }
  DirEntry entry;
  entry.nameSize = static_cast<uint16_t>(size);
  entry.kind = kind;
  if (size <= DirEntry::kInline) {
    std::memcpy(entry.name.bytes, name, size);
  } else {
    entry.name.at = static_cast<uint32_t>(read.names.size());
    read.names.append(name, size);
  }
  read.entries.push_back(entry);
}

// Reads the names of a directory, or tells why it cannot be listed.
OsListed ReadNames(DirCache& cache, CachedDir& dir) {
  cache.readBuffer.entries.clear();
  cache.readBuffer.names.clear();
  Gathered gathered{&cache.readBuffer};
  OsListed listed = cache.os->listDirectory(dir.path, AddName, &gathered);
  if (listed.error.number == kNoError && gathered.tooMany)
    listed.error = OsFailure(OsReason::kTooLarge);
  return listed;
}

// Links count, since a link to a file is a file; FindEntry decides.
bool MayBeFile(EntryKind kind) { return kind == EntryKind::kFile || kind == EntryKind::kUnknown; }

// False when the index ran out of room on the way: it is then to be built
// anew (a name takes at most one slot, so it never fills up).
bool AddNames(SlotIndex& index, const CachedDir& dir, int i) {
  for (size_t e = 0; e < dir.entries.size(); ++e) {
    const DirEntry& entry = dir.entries[e];
    if (!MayBeFile(entry.kind)) continue;
    if (!index.HasRoomFor(1)) return false;
    index.Add(UpperHash(NameOf(dir, entry)), i, static_cast<uint32_t>(e));
  }
  return true;
}

// The names of entries whose longer names are in `names`.
void RemoveNames(SlotIndex& index, const std::vector<DirEntry>& entries, const std::string& names,
                 int i) {
  for (const DirEntry& entry : entries)
    if (MayBeFile(entry.kind)) index.Remove(UpperHash(NameIn(names, entry)), i);
}

// The directory's positions of the list's index moved from the names it
// held (`old`) to the ones it holds now, leaving every other position alone.
void Reindex(DirList& list, CachedDir& dir, const DirNames& old) {
  if (dir.listPositions == 0) return;
  for (uint64_t bits = dir.listPositions; bits != 0; bits &= bits - 1)
    RemoveNames(list.index, old.entries, old.names, std::countr_zero(bits));
  for (uint64_t bits = dir.listPositions; bits != 0; bits &= bits - 1)
    if (!AddNames(list.index, dir, std::countr_zero(bits))) return BuildListIndex(list);
  ++list.version;
}

// The names read become the directory's, and `read` holds the ones it had.
// The scratch grew for the largest directory read so far: a smaller one
// keeps only what it needs.
void TakeNames(CachedDir& dir, DirNames& read) {
  dir.entries.swap(read.entries);
  dir.names.swap(read.names);
  if (dir.entries.capacity() > dir.entries.size() + dir.entries.size() / 8)
    dir.entries.shrink_to_fit();
  if (dir.names.capacity() > dir.names.size() + dir.names.size() / 8) dir.names.shrink_to_fit();
}

// After a read that changed dir's names: each reached entry of `old` marks
// the entry of the very same name that dir holds now.
void CarryReached(CachedDir& dir, const DirNames& old) {
  for (const DirEntry& was : old.entries) {
    if (!was.reached) continue;
    const std::string_view name = NameIn(old.names, was);
    int32_t i = dir.byUpper.Probe(UpperHash(name), [&](int32_t entry) {
      return SameUpper(NameOf(dir, dir.entries[entry]), name);
    });
    for (; i >= 0; i = dir.entries[i].nextSame)
      if (NameOf(dir, dir.entries[i]) == name) dir.entries[i].reached = true;
  }
}

// A listing that worked: the directory's state and, when they changed,
// its names, its own index and its positions of the list's. True when the
// names changed.
bool TakeListing(DirCache& cache, CachedDir& dir, const OsStat& st) {
  dir.exists = dir.listed = true;
  // A future mtime is no recent one: the next change sets it to the
  // present, which the check sees.
  const int64_t age = cache.os->wallNow() - st.modifiedNanos;
  dir.coarse = age >= 0 && age < kCoarseNanos;
  const OsError search = cache.os->canSearch(dir.path);
  dir.searchable = search.number == kNoError;
  dir.trouble = search;
  if (SameEntries(dir, cache.readBuffer)) return false;
  TakeNames(dir, cache.readBuffer);
  IndexEntries(dir);
  if (cache.marking) CarryReached(dir, cache.readBuffer);
  Reindex(cache.list, dir, cache.readBuffer);
  return true;
}

// Why a directory that could not be listed is of no full use: missing,
// not a directory, not to be read, or not even to be searched (then not
// even an exact name can be found in it).
void TakeUnlistedTrouble(const DirCache& cache, CachedDir& dir, const OsStat& st,
                         const OsError& failed) {
  const OsError search = dir.exists ? cache.os->canSearch(dir.path) : OsError{};
  dir.searchable = dir.exists && search.number == kNoError;
  if (!dir.exists)
    dir.trouble = st.kind == EntryKind::kMissing ? st.error : OsFailure(OsReason::kNotADirectory);
  else dir.trouble = dir.searchable ? failed : search;
}

// A listing that failed: with no read permission the directory may still
// be searched, and lookups fall back to a stat of the exact path. Its
// names are dropped; *st is its stat.
void TakeFailure(DirCache& cache, CachedDir& dir, const OsError& failed, OsStat* st) {
  *st = cache.os->statPath(dir.path);
  dir.exists = st->kind == EntryKind::kDirectory;
  dir.listed = false;
  dir.coarse = false;
  TakeUnlistedTrouble(cache, dir, *st, failed);
  cache.readBuffer.entries.clear();
  cache.readBuffer.names.clear();
  TakeNames(dir, cache.readBuffer);
  dir.byUpper.Clear();
  Reindex(cache.list, dir, cache.readBuffer);
}

// What a read changed, told to those who depend on it: the epoch for what
// directory parts resolve to, the counts of changed names.
void NoteChanges(DirCache& cache, CachedDir& dir, bool presenceChanged, bool namesChanged) {
  // Only names that others were found through can change what a
  // directory part resolves to: a download directory's own files cannot.
  if (presenceChanged || (namesChanged && dir.walkedThrough)) ++cache.epoch;
  if (presenceChanged || namesChanged) {
    ++dir.generation;
    ++cache.changes;
  }
}

// When a read began, and whether it counts toward the bound on all reads
// again: the program's own changes are read at once, and are not counted
// against the reads that other programs' changes cause.
struct ReadStart {
  int64_t at = 0;
  bool counted = false;
};
ReadStart StartRead(DirCache& cache, const CachedDir& dir) {
  const ReadStart start{cache.os->preciseNow(), dir.everRead && !dir.stale};
  if (cache.firstReadAt < 0) cache.firstReadAt = start.at;
  return start;
}

// Stamped when the read ends, so that a long read is not due again at
// once, and timed for the read bounds.
void StampRead(DirCache& cache, CachedDir& dir, const ReadStart& start) {
  dir.stale = dir.changed = false;
  dir.readEndedAt = cache.os->preciseNow();
  dir.readNanos = dir.readEndedAt - start.at;
  if (start.counted) cache.readAgainNanos += dir.readNanos;
  dir.everRead = true;
  dir.checkedAt = cache.os->monotonicNow();
}

// What a listing gave, taken into the directory: its names, or why it
// could not be listed, and its identity. True when its names changed.
bool TakeRead(DirCache& cache, CachedDir& dir, OsListed& listed) {
  OsStat& st = listed.identity;
  bool namesChanged = false;
  if (listed.error.number == kNoError) namesChanged = TakeListing(cache, dir, st);
  else TakeFailure(cache, dir, listed.error, &st);
  if (dir.exists) TakeIdentity(dir, st);
  return namesChanged;
}

void Read(DirCache& cache, CachedDir& dir) {
  const ReadStart start = StartRead(cache, dir);
  DropHandle(cache, dir);
  const bool wasExists = dir.exists, wasListed = dir.listed;
  OsListed listed = ReadNames(cache, dir);
  const bool namesChanged = TakeRead(cache, dir, listed);
  NoteChanges(cache, dir, wasExists != dir.exists || wasListed != dir.listed, namesChanged);
  StampRead(cache, dir, start);
}

// Ten times its own last read since that read, and ten times all reads
// again so far with this one since the first read.
bool MayReadAgain(const DirCache& cache, const CachedDir& dir) {
  const int64_t now = cache.os->preciseNow();
  return now - dir.readEndedAt >= kReadBoundFactor * dir.readNanos &&
         now - cache.firstReadAt >= kReadBoundFactor * (cache.readAgainNanos + dir.readNanos);
}

// What one stat says of a directory against its last read.
enum class Look { kSame, kChanged, kGone };
Look LookAt(const DirCache& cache, const CachedDir& dir) {
  const OsStat st = cache.os->statPath(dir.path);
  const bool present = st.kind == EntryKind::kDirectory;
  if (present != dir.exists) return present ? Look::kChanged : Look::kGone;
  return !present || Unchanged(dir, st) ? Look::kSame : Look::kChanged;
}

}  // namespace

DirCache::~DirCache() {
  for (auto& [path, node] : dirs) DropHandle(*this, *node);
}

void DirCacheFree::operator()(DirCache* cache) const noexcept { delete cache; }

DirCachePtr NewDirCache() { return DirCachePtr(new DirCache()); }

void UseCacheCalls(DirCache& cache, const OsCalls* calls) { cache.os = calls; }

DirState StateOf(const CachedDir& dir) { return DirState{dir.listed, dir.volume, dir.fileId}; }

const std::string& PathOf(const CachedDir& dir) { return dir.path; }

std::string_view NameOnDisk(const CachedDir& dir, const DirEntry& entry) {
  return NameOf(dir, entry);
}

const std::string& MeasuredPath(const DirCache& cache) { return cache.measured; }

void ReadAgain(DirCache& cache, CachedDir& dir, int64_t now) {
  dir.stale = true;
  Refresh(cache, dir, now);
}

OsStat MeasureEntry(DirCache& cache, CachedDir& dir, std::string_view name) {
  if (!dir.handleTried && cache.heldHandles < kMaxHeldHandles) {
    dir.handleTried = true;
    dir.handle = cache.os->openDirectory(dir.path).handle;
    if (dir.handle != kNoHandle) ++cache.heldHandles;
  }
  if (dir.handle != kNoHandle) {
    cache.measured.assign(name);  // NUL-terminated
    return cache.os->measureIn(dir.handle, cache.measured.c_str());
  }
  JoinPathInto(dir.path, name, cache.measured);
  return cache.os->measurePath(cache.measured);
}

OsStat StatExact(DirCache& cache, const CachedDir& dir, std::string_view name) {
  JoinPathInto(dir.path, name, cache.measured);
  return cache.os->statPath(cache.measured);
}

const std::string& JoinedPrefix(DirCache& cache, std::string_view prefix, std::string_view name) {
  cache.joined.assign(prefix);
  cache.joined.append(name);
  return cache.joined;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string path;
  path.reserve(dir.size() + name.size() + 1);
  JoinPathInto(dir, name, path);
  return path;
}

EntryKind KindOfPath(const DirCache& cache, const std::string& path) {
  return cache.os->statPath(path).kind;
}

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
  // A coarse directory is read, not checked, and so is one whose change was
  // seen already; but the stat comes first, since a directory that has
  // gone costs no listing and is told at once, whatever the read bounds.
  const Look look = LookAt(cache, dir);
  if (look == Look::kSame && !dir.coarse && !dir.changed) {
    dir.checkedAt = now;
    return;
  }
  if (look == Look::kGone || MayReadAgain(cache, dir)) return Read(cache, dir);
  // Until then the names read last stand.
  dir.changed = true;
  dir.checkedAt = now;
}

EntryKind KindOf(DirCache& cache, const CachedDir& dir, const DirEntry& entry) {
  if (entry.kind != EntryKind::kUnknown) return entry.kind;
  JoinPathInto(dir.path, NameOf(dir, entry), cache.scratch);
  return KindOfPath(cache, cache.scratch);  // kMissing for a dangling link
}

const DirEntry* FindEntry(DirCache& cache, const CachedDir& dir, std::string_view name,
                          Wanted wanted, EntryKind* kind) {
  return FindEntry(cache, dir, name, UpperHash(name), wanted, kind);
}

const DirEntry* FindEntry(DirCache& cache, const CachedDir& dir, std::string_view name,
                          uint64_t upperHash, Wanted wanted, EntryKind* kind) {
  // A name holding NUL finds nothing: no host name holds one.
  int32_t first = dir.byUpper.Probe(upperHash, [&](int32_t entry) {
    return SameUpper(NameOf(dir, dir.entries[entry]), name);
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
    if (NameOf(dir, entry) == name) {
      *kind = k;
      return &entry;
    }
    if (best == nullptr || NameOf(dir, entry) < NameOf(dir, *best)) {
      best = &entry;
      bestKind = k;
    }
  }
  *kind = bestKind;
  return best;
}

const DirEntry* FirstFileMatching(DirCache& cache, const CachedDir& dir, std::string_view pattern) {
  for (const DirEntry& entry : dir.entries)
    if (WildcardMatch(pattern, NameOf(dir, entry)) && KindOf(cache, dir, entry) == EntryKind::kFile)
      return &entry;
  return nullptr;
}

bool ReadAgainSoon(DirCache& cache, CachedDir& dir) {
  if (MayReadAgain(cache, dir) || LookAt(cache, dir) == Look::kGone) {
    ForgetDirectory(cache, dir);
    return true;
  }
  dir.changed = true;
  return false;
}

void BuildListIndex(DirList& list) {
  size_t names = 0;
  for (int i = 0; i < list.taken.count; ++i) {
    const DirList::Slot& slot = list.slots[i];
    if (slot.dir != nullptr) slot.dir->listPositions = 0;
    if (slot.dir != nullptr && !slot.byPath) names += slot.dir->entries.size();
  }
  list.index.Reset(names);
  for (int i = 0; i < list.taken.count; ++i) {
    const DirList::Slot& slot = list.slots[i];
    if (slot.dir != nullptr && !slot.byPath) {
      AddNames(list.index, *slot.dir, i);  // sized for them all: never short
      slot.dir->listPositions |= uint64_t{1} << i;
    }
  }
  ++list.version;
  ++list.builds;
}

void IndexAtPosition(DirList& list, CachedDir& dir, int i) {
  dir.listPositions |= uint64_t{1} << i;
  if (!AddNames(list.index, dir, i)) return BuildListIndex(list);
  ++list.version;
}

void UnindexAtPosition(DirList& list, CachedDir& dir, int i) {
  RemoveNames(list.index, dir.entries, dir.names, i);
  dir.listPositions &= ~(uint64_t{1} << i);
  ++list.version;
}

void ForgetDirectory(DirCache& cache, const CachedDir& dir) {
  for (auto& [path, node] : cache.dirs)
    if (node.get() == &dir ||
        (dir.exists && node->exists && node->volume == dir.volume && node->fileId == dir.fileId))
      node->stale = true;
  ++cache.epoch;
}

namespace {

// The path a component naming no directory leads to on the disk: an entry
// of its name in any case (a dangling link, a loop of links), or the
// component as given.
std::string MissingPath(const CachedDir& dir, std::string_view component) {
  const uint64_t hash = UpperHash(component);
  const int32_t first = dir.byUpper.Probe(hash, [&](int32_t entry) {
    return SameUpper(NameOf(dir, dir.entries[entry]), component);
  });
  return JoinPath(dir.path, first < 0 ? component : NameOf(dir, dir.entries[first]));
}

// Why a component names no directory: something else bears the name, or
// the system's own reason why the path leads nowhere (a loop of links, a
// name too long), or nothing bears it.
OsError NoDirectoryFailure(DirCache& cache, const CachedDir& dir, std::string_view component) {
  EntryKind kind;
  if (FindEntry(cache, dir, component, Wanted::kNotDirectory, &kind) != nullptr)
    return OsFailure(OsReason::kNotADirectory);
  const OsStat st = cache.os->statPath(MissingPath(dir, component));
  if (st.kind == EntryKind::kMissing && st.error.code != 0) return st.error;
  return OsFailure(OsReason::kNoSuchFile);
}

CachedDir* WalkOnDisk(DirCache& cache, const std::string& start, std::string_view rest, int64_t now,
                      OsError* trouble) {
  CachedDir* dir = &DirNode(cache, start);
  Refresh(cache, *dir, now);
  bool ok = ForEachComponent(rest, [&](std::string_view component) {
    if (!dir->exists) return false;
    if (component.find('\0') != std::string_view::npos) {
      *trouble = OsFailure(OsReason::kNoSuchFile);
      return false;
    }
    if (component == ".") return true;
    std::string childPath;
    if (component == ".." || !dir->listed) {
      childPath = JoinPath(dir->path, component);
    } else {
      EntryKind kind;
      const DirEntry* entry = FindEntry(cache, *dir, component, Wanted::kDirectory, &kind);
      dir->walkedThrough = true;
      if (entry == nullptr) {
        *trouble = NoDirectoryFailure(cache, *dir, component);
        return false;
      }
      childPath = JoinPath(dir->path, NameOf(*dir, *entry));
    }
    dir = &DirNode(cache, childPath);
    Refresh(cache, *dir, now);
    return true;
  });
  if (ok && dir->exists) return dir;
  if (!dir->exists) *trouble = dir->trouble;
  return nullptr;
}

CachedDir* Walk(DirCache& cache, std::string_view dirPart, int64_t now, OsError* trouble) {
  std::string_view rest;
  const std::string start = OsStartOf(dirPart, &rest);
  std::string reduced;
  if (OsReadsNamesAsText() && ReduceDotComponents(rest, &reduced)) rest = reduced;
  return WalkOnDisk(cache, start, rest, now, trouble);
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
  OsError trouble;
  CachedDir* dir = Walk(cache, dirPart, now, &trouble);
  PrefixTable::Slot& slot = memo.used ? memo : cache.prefixes.Add(dirPart, dirHash);
  slot.value = ResolvedPrefix{dir, now, cache.epoch, trouble};
  return dir;
}

CachedDir* ResolveListed(DirCache& cache, ListedPrefix& memo, std::string_view prefix,
                         int64_t now) {
  // The common way, so that the copy never says more than the memo would.
  uint64_t hash = BytesHash(prefix);
  CachedDir* dir = ResolveDirPart(cache, prefix, hash, now);
  const PrefixTable::Slot& slot = cache.prefixes.Find(prefix, hash);
  memo.key.assign(prefix);
  // The memo table may have started again on the way (past its bound),
  // dropping the walk's failure with the answer: the common one stands in.
  memo.value = slot.used
                   ? slot.value
                   : ResolvedPrefix{dir, now, cache.epoch, OsFailure(OsReason::kNoSuchDirectory)};
  memo.value.dir = dir;
  return dir;
}

void StartMarking(DirCache& cache) { cache.marking = true; }

bool Marking(const DirCache& cache) { return cache.marking; }

void MarkReached(CachedDir& dir, const DirEntry& entry) {
  dir.entries[static_cast<size_t>(&entry - dir.entries.data())].reached = true;
}

}  // namespace lstchk
