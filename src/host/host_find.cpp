// Looking a name up through a list of directory prefixes (the download
// directories) as one: the list's index says which positions hold the
// name, and only those are looked at, in order.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dir_cache.h"
#include "host/dos_name.h"
#include "host/host_fs.h"
#include "host/host_lookup.h"

namespace lstchk {

namespace {

bool TryJoined(HostFs& fs, const std::string& prefix, std::string_view name, FoundFile* found) {
  return FileExistsMarking(fs, JoinedPrefix(*fs.cache, prefix, name), found);
}

// Each prefix tried as HostFileExists itself would try it, marking.
FoundFile FindByPath(HostFs& fs, const std::string* prefixes, int count, std::string_view name) {
  FoundFile found;
  for (int i = 0; i < count; ++i)
    if (TryJoined(fs, prefixes[i], name, &found)) {
      found.at = i;
      return found;
    }
  return found;
}

// A name that, joined to a prefix ending in a separator, is the last
// component of the result and names no pattern: the cases the lookup by
// directory answers the same as the lookup by path.
bool IsLookupComponent(std::string_view name) {
  for (char c : name)
    if (IsSeparator(c) || c == '?' || c == '*' || c == '\0') return false;
  return !name.empty();
}

// The directory a prefix ending in a separator names, as ResolveDirPart
// says; `now` is read again after whatever cost a system call.
CachedDir* ListedDir(DirCache& cache, int i, std::string_view prefix, int64_t* now) {
  ListedPrefix& memo = cache.listPrefixes[i];
  if (ListedHolds(cache, memo, prefix, *now)) return memo.value.dir;
  CachedDir* dir = ResolveListed(cache, memo, prefix, *now);
  *now = cache.os->monotonicNow();
  return dir;
}

// True when every position still answers as the list says, with no system
// call: the same array, nothing changed in the cache since, and no
// position's own check due.
bool ListHolds(const DirCache& cache, const std::string* prefixes, int count) {
  const DirList& list = cache.list;
  return list.prefixes == prefixes && list.count == count && list.epoch == cache.epoch &&
         list.changes == cache.changes && cache.os->monotonicNow() <= list.freshUntil;
}

// The directory part of a prefix: up to its last separator.
std::string_view DirPartOf(std::string_view prefix) {
  return prefix.substr(0, ScanName(prefix).dirLength);
}

// What kept the position's directory from being looked through as it is.
SlotTrouble TroubleOf(const CachedDir* dir, const ResolvedPrefix& resolved) {
  if (dir == nullptr) return {DirTrouble::kCannotSearch, resolved.trouble};
  if (!dir->searchable) return {DirTrouble::kCannotSearch, dir->trouble};
  if (!dir->listed) return {DirTrouble::kCannotList, dir->trouble};
  return {};
}

// The positions whose directory changed leave the index and the new ones
// enter it; the rest stay as they are.
void UpdateIndex(DirList& list, const std::vector<DirList::Slot>& next, int count) {
  const bool sameList = list.count == count && !list.index.slots.empty();
  if (!sameList) {
    for (int i = 0; i < list.count; ++i)
      if (list.slots[i].dir != nullptr) list.slots[i].dir->listPositions &= ~(uint64_t{1} << i);
    list.slots = next;
    list.count = count;
    return BuildListIndex(list);
  }
  for (int i = 0; i < count; ++i) {
    const DirList::Slot old = list.slots[i];
    if (old == next[i]) continue;
    if (old.dir != nullptr && !old.byPath) UnindexAtPosition(list, *old.dir, i);
    list.slots[i] = next[i];
    if (next[i].dir != nullptr && !next[i].byPath) IndexAtPosition(list, *next[i].dir, i);
  }
}

// Each position's directory brought up to date by its own rules (memo,
// 50 ms check, read), with what kept it from use, and the index updated
// for the positions whose directory changed.
void BringUpToDate(DirCache& cache, const std::string* prefixes, int count) {
  DirList& list = cache.list;
  // What moves while the positions are brought up to date is looked at
  // again by the next lookup.
  const uint64_t epoch = cache.epoch, changes = cache.changes;
  if (cache.listPrefixes.size() < static_cast<size_t>(count)) cache.listPrefixes.resize(count);
  if (list.prefixes != prefixes || list.count != count) list.troubles.assign(count, SlotTrouble{});
  std::vector<DirList::Slot> next(count);
  uint64_t byPath = 0;
  int64_t now = cache.os->monotonicNow();
  int64_t checkedAt = INT64_MAX;  // the oldest resolution or check an answer rests on
  for (int i = 0; i < count; ++i) {
    const std::string& prefix = prefixes[i];
    const bool whole = !prefix.empty() && IsSeparator(prefix.back());
    CachedDir* dir = ListedDir(cache, i, DirPartOf(prefix), &now);
    const ResolvedPrefix& resolved = cache.listPrefixes[i].value;
    checkedAt = std::min(checkedAt, resolved.resolvedAt);
    if (dir != nullptr) checkedAt = std::min(checkedAt, dir->checkedAt);
    const SlotTrouble trouble = TroubleOf(dir, resolved);
    if (trouble.trouble > list.troubles[i].trouble) list.troubles[i] = trouble;
    // A prefix without a separator at its end is tried by its path.
    next[i] = !whole           ? DirList::Slot{nullptr, true}
              : dir == nullptr ? DirList::Slot{}
                               : DirList::Slot{dir, !dir->listed};
    if (next[i].byPath) byPath |= uint64_t{1} << i;
  }
  UpdateIndex(list, next, count);
  list.byPath = byPath;
  list.prefixes = prefixes;
  list.epoch = epoch;
  list.changes = changes;
  list.freshUntil = checkedAt == INT64_MAX ? INT64_MAX : checkedAt + CheckDueNanos();
}

// The entry the list's index gives for the name at position i, when it is
// the one FindEntry would give there: the only one of its upper-cased
// name in the directory, a file by the listing's own word, and the name's.
const DirEntry* Hinted(const DirList& list, const SlotIndex::Hit& hit, int i,
                       std::string_view name) {
  if (hit.entry == SlotIndex::kNoEntry || std::countr_zero(hit.positions) != i) return nullptr;
  const CachedDir* dir = list.slots[i].dir;
  if (dir == nullptr || list.slots[i].byPath || hit.entry >= dir->entries.size()) return nullptr;
  const DirEntry& entry = dir->entries[hit.entry];
  if (!entry.alone || entry.kind != EntryKind::kFile || !SameUpper(NameOf(*dir, entry), name))
    return nullptr;
  return &entry;
}

// Whether position i gives the file; a name its directory showed and the
// disk no longer holds is looked for again once the list is up to date.
// `hint` (or nullptr) is the entry FindEntry would find there now.
bool TrySlot(HostFs& fs, const std::string* prefixes, int count, int i, std::string_view name,
             uint64_t hash, const DirEntry* hint, FoundFile* found) {
  DirCache& cache = *fs.cache;
  for (bool again = false;; again = true) {
    const DirList::Slot& slot = cache.list.slots[i];
    if (slot.byPath) return TryJoined(fs, prefixes[i], name, found);
    if (slot.dir == nullptr) return false;
    EntryKind kind;
    const DirEntry* entry = !again && hint != nullptr
                                ? hint
                                : FindEntry(cache, *slot.dir, name, hash, Wanted::kFile, &kind);
    if (entry == nullptr) return false;
    const Answer answer = ConfirmFile(cache, *slot.dir, NameOf(*slot.dir, *entry), false, found);
    if (answer == Answer::kYes && cache.marking) MarkReached(*slot.dir, *entry);
    if (answer != Answer::kStale || again) return answer == Answer::kYes;
    BringUpToDate(cache, prefixes, count);
  }
}

}  // namespace

FoundFile HostFindFirstExisting(HostFs& fs, const std::string* prefixes, int count,
                                std::string_view name) {
  if (count <= 0) return FoundFile{};
  if (OsReadsNamesAsText()) name = WithoutTrailingPoints(name);
  if (count > kMaxIndexedSlots) return FindByPath(fs, prefixes, count, name);
  DirCache& cache = *fs.cache;
  // Every lookup sees the directories as their own rules say, and what
  // keeps one from use is noted, whatever the name.
  if (!ListHolds(cache, prefixes, count)) BringUpToDate(cache, prefixes, count);
  if (!IsLookupComponent(name)) return FindByPath(fs, prefixes, count, name);
  const uint64_t hash = UpperHash(name);
  const DirList& list = cache.list;
  FoundFile found;
  uint64_t version = list.version;
  SlotIndex::Hit hit = list.index.Find(hash);
  uint64_t candidates = list.byPath | hit.positions;
  while (candidates != 0) {
    const int i = std::countr_zero(candidates);
    if (TrySlot(fs, prefixes, count, i, name, hash, Hinted(list, hit, i, name), &found)) {
      found.at = i;
      return found;
    }
    candidates &= candidates - 1;
    // A position read again on the way may hold the name now.
    if (list.version != version) {
      version = list.version;
      hit = list.index.Find(hash);
      candidates = (list.byPath | hit.positions) & (~uint64_t{1} << i);
    }
  }
  return found;
}

void HostCheckDirectories(HostFs& fs, const std::string* prefixes, int count) {
  if (count <= 0 || count > kMaxIndexedSlots) return;
  if (!ListHolds(*fs.cache, prefixes, count)) BringUpToDate(*fs.cache, prefixes, count);
}

namespace {

// Whether any of the names a directory gave is a regular file, after links.
bool HoldsFile(DirCache& cache, const CachedDir& dir) {
  for (const DirEntry& entry : dir.entries)
    if (KindOf(cache, dir, entry) == EntryKind::kFile) return true;
  return false;
}

}  // namespace

uint64_t HostEmptyDirectories(HostFs& fs, const std::string* prefixes, int count) {
  if (count <= 0 || count > kMaxIndexedSlots) return 0;
  DirCache& cache = *fs.cache;
  if (!ListHolds(cache, prefixes, count)) BringUpToDate(cache, prefixes, count);
  uint64_t empty = 0;
  for (int i = 0; i < count; ++i) {
    const CachedDir* dir = cache.listPrefixes[i].value.dir;
    if (dir != nullptr && dir->exists && dir->listed && dir->searchable && !HoldsFile(cache, *dir))
      empty |= uint64_t{1} << i;
  }
  return empty;
}

std::vector<DirReport> HostDirectoryReports(const HostFs& fs) {
  std::vector<DirReport> reports;
  const std::vector<SlotTrouble>& troubles = fs.cache->list.troubles;
  for (size_t i = 0; i < troubles.size(); ++i)
    if (troubles[i].trouble != DirTrouble::kNone)
      reports.push_back(DirReport{static_cast<int>(i),
                                  troubles[i].trouble == DirTrouble::kCannotSearch,
                                  troubles[i].failure});
  return reports;
}

namespace {

// Whether another entry of the directory has the same upper-cased name.
bool HasCaseTwin(const CachedDir& dir, const DirEntry& entry) {
  if (entry.nextSame >= 0) return true;
  const std::string_view name = NameOf(dir, entry);
  const int32_t first = dir.byUpper.Probe(UpperHash(name), [&](int32_t other) {
    return SameUpper(NameOf(dir, dir.entries[other]), name);
  });
  return first >= 0 && &dir.entries[first] != &entry;
}

// The first position before `at` whose own directory holds a file of the
// name, which a lookup of it finds first; -1 for none.
int ShadowingPosition(DirCache& cache, int at, std::string_view name, uint64_t hash) {
  const DirList& list = cache.list;
  for (uint64_t bits = list.index.PositionsOf(hash) & ((uint64_t{1} << at) - 1); bits != 0;
       bits &= bits - 1) {
    const int i = std::countr_zero(bits);
    const DirList::Slot& slot = list.slots[i];
    EntryKind kind;
    if (slot.dir != nullptr && !slot.byPath &&
        FindEntry(cache, *slot.dir, name, hash, Wanted::kFile, &kind) != nullptr)
      return i;
  }
  return -1;
}

void WalkUnreached(DirCache& cache, int at, CachedDir& dir, std::vector<UnreachedFile>& out) {
  for (const DirEntry& entry : dir.entries) {
    if (entry.reached) continue;
    const std::string_view name = NameOf(dir, entry);
    if (OsHidesName(name) || KindOf(cache, dir, entry) != EntryKind::kFile) continue;
    UnreachedFile file;
    file.at = at;
    file.name.assign(name);
    file.caseTwin = HasCaseTwin(dir, entry);
    file.shadowedAt = ShadowingPosition(cache, at, name, UpperHash(name));
    file.path = JoinPath(dir.path, name);
    out.push_back(std::move(file));
  }
}

}  // namespace

void HostMarkFoundFiles(HostFs& fs) { fs.cache->marking = true; }

std::vector<UnreachedFile> HostUnreachedFiles(HostFs& fs, const std::string* prefixes, int count) {
  std::vector<UnreachedFile> out;
  if (count <= 0 || count > kMaxIndexedSlots) return out;
  DirCache& cache = *fs.cache;
  if (!ListHolds(cache, prefixes, count)) BringUpToDate(cache, prefixes, count);
  std::vector<const CachedDir*> walked;
  for (int i = 0; i < count; ++i) {
    const DirList::Slot& slot = cache.list.slots[i];
    if (slot.dir == nullptr || slot.byPath) continue;
    if (std::find(walked.begin(), walked.end(), slot.dir) != walked.end()) continue;
    walked.push_back(slot.dir);
    WalkUnreached(cache, i, *slot.dir, out);
  }
  return out;
}

}  // namespace lstchk
