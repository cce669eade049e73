// The list of directory prefixes looked through again and again (the
// download directories) as one: the list's index says which positions
// hold a name, and only those are looked at, in order.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/dir_cache.h"
#include "host/dir_cache_internal.h"
#include "host/dos_name.h"
#include "host/host_lookup.h"

namespace lstchk {

namespace {

// Equal bytes, eight at a time: directory prefixes are a few words long.
inline bool SameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const size_t n = a.size();
  if (n < 8) return std::memcmp(a.data(), b.data(), n) == 0;
  auto word = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  for (size_t i = 0; i + 8 < n; i += 8)
    if (word(a.data() + i) != word(b.data() + i)) return false;
  return word(a.data() + n - 8) == word(b.data() + n - 8);  // the last word, overlapping
}

// True when `memo` answers for the prefix as ResolveDirPart would, with no
// system call: the same epoch, the resolution and the check of its
// directory both under 50 ms old. memo.value.dir is then the answer.
inline bool ListedHolds(const DirCache& cache, const ListedPrefix& memo, std::string_view prefix,
                        int64_t now) {
  if (memo.value.epoch != cache.epoch || now - memo.value.resolvedAt > CheckDueNanos())
    return false;
  const CachedDir* dir = memo.value.dir;
  if (dir != nullptr && (dir->stale || now - dir->checkedAt > CheckDueNanos())) return false;
  return SameBytes(memo.key, prefix);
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
bool ListHolds(const DirCache& cache, PrefixArray taken) {
  const DirList& list = cache.list;
  return list.taken == taken && list.epoch == cache.epoch && list.changes == cache.changes &&
         cache.os->monotonicNow() <= list.freshUntil;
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
  const bool sameList = list.taken.count == count && !list.index.slots.empty();
  if (!sameList) {
    for (int i = 0; i < list.taken.count; ++i)
      if (list.slots[i].dir != nullptr) list.slots[i].dir->listPositions &= ~(uint64_t{1} << i);
    list.slots = next;
    list.taken.count = count;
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
void BringUpToDate(DirCache& cache, PrefixArray taken) {
  DirList& list = cache.list;
  const std::string* prefixes = taken.first;
  const int count = taken.count;
  // What moves while the positions are brought up to date is looked at
  // again by the next lookup.
  const uint64_t epoch = cache.epoch, changes = cache.changes;
  if (cache.listPrefixes.size() < static_cast<size_t>(count)) cache.listPrefixes.resize(count);
  if (list.taken != taken) list.troubles.assign(count, SlotTrouble{});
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
  list.taken = taken;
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

enum class SlotTry { kNo, kYes, kByPath };

// Whether position i gives the file; a name its directory showed and the
// disk no longer holds is looked for again once the list is up to date.
// `hint` (or nullptr) is the entry FindEntry would find there now.
SlotTry TrySlot(DirCache& cache, PrefixArray taken, int i, std::string_view name, uint64_t hash,
                const DirEntry* hint, FoundFile* found) {
  for (bool again = false;; again = true) {
    const DirList::Slot& slot = cache.list.slots[i];
    if (slot.byPath) return SlotTry::kByPath;
    if (slot.dir == nullptr) return SlotTry::kNo;
    EntryKind kind;
    const DirEntry* entry = !again && hint != nullptr
                                ? hint
                                : FindEntry(cache, *slot.dir, name, hash, Wanted::kFile, &kind);
    if (entry == nullptr) return SlotTry::kNo;
    const Answer answer = ConfirmFile(cache, *slot.dir, NameOf(*slot.dir, *entry), false, found);
    if (answer == Answer::kYes && cache.marking) MarkReached(*slot.dir, *entry);
    if (answer != Answer::kStale || again)
      return answer == Answer::kYes ? SlotTry::kYes : SlotTry::kNo;
    BringUpToDate(cache, taken);
  }
}

// Whether any of the names a directory gave is a regular file, after links.
bool HoldsFile(DirCache& cache, const CachedDir& dir) {
  for (const DirEntry& entry : dir.entries)
    if (KindOf(cache, dir, entry) == EntryKind::kFile) return true;
  return false;
}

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

void CheckList(DirCache& cache, PrefixArray list) {
  if (!ListHolds(cache, list)) BringUpToDate(cache, list);
}

SlotAnswer LookInSlots(DirCache& cache, PrefixArray taken, std::string_view name, uint64_t hash,
                       int from, FoundFile* found) {
  const DirList& list = cache.list;
  uint64_t version = list.version;
  SlotIndex::Hit hit = list.index.Find(hash);
  const uint64_t onward = ~uint64_t{0} << from;
  uint64_t candidates = (list.byPath | hit.positions) & onward;
  while (candidates != 0) {
    const int i = std::countr_zero(candidates);
    const SlotTry tried = TrySlot(cache, taken, i, name, hash, Hinted(list, hit, i, name), found);
    if (tried == SlotTry::kYes) return SlotAnswer{SlotAnswer::kFound, i};
    if (tried == SlotTry::kByPath) return SlotAnswer{SlotAnswer::kByPath, i};
    candidates &= candidates - 1;
    // A position read again on the way may hold the name now.
    if (list.version != version) {
      version = list.version;
      hit = list.index.Find(hash);
      candidates = (list.byPath | hit.positions) & (~uint64_t{1} << i);
    }
  }
  return SlotAnswer{};
}

void PrefetchSlot(const DirCache& cache, uint64_t hash, bool deep) {
  const SlotIndex& index = cache.list.index;
  if (index.slots.empty()) return;
  if (deep) {
    const SlotIndex::Hit hit = index.Find(hash);
    if (hit.positions == 0 || hit.entry == SlotIndex::kNoEntry) return;
    const auto i = static_cast<size_t>(std::countr_zero(hit.positions));
    const CachedDir* dir = i < cache.list.slots.size() ? cache.list.slots[i].dir : nullptr;
    if (dir != nullptr && hit.entry < dir->entries.size())
      __builtin_prefetch(&dir->entries[hit.entry]);
    return;
  }
  const size_t at = hash & (index.slots.size() - 1);
  __builtin_prefetch(&index.slots[at]);
  __builtin_prefetch(&index.entries[at]);
}

uint64_t EmptyPositions(DirCache& cache, PrefixArray list) {
  uint64_t empty = 0;
  for (int i = 0; i < list.count; ++i) {
    const CachedDir* dir = cache.listPrefixes[i].value.dir;
    if (dir != nullptr && dir->exists && dir->listed && dir->searchable && !HoldsFile(cache, *dir))
      empty |= uint64_t{1} << i;
  }
  return empty;
}

std::vector<DirReport> ListReports(const DirCache& cache) {
  std::vector<DirReport> reports;
  const std::vector<SlotTrouble>& troubles = cache.list.troubles;
  for (size_t i = 0; i < troubles.size(); ++i)
    if (troubles[i].trouble != DirTrouble::kNone)
      reports.push_back(DirReport{static_cast<int>(i),
                                  troubles[i].trouble == DirTrouble::kCannotSearch,
                                  troubles[i].failure});
  return reports;
}

std::vector<UnreachedFile> UnreachedInList(DirCache& cache, PrefixArray list) {
  std::vector<UnreachedFile> out;
  std::vector<const CachedDir*> walked;
  for (int i = 0; i < list.count; ++i) {
    const DirList::Slot& slot = cache.list.slots[i];
    if (slot.dir == nullptr || slot.byPath) continue;
    if (std::find(walked.begin(), walked.end(), slot.dir) != walked.end()) continue;
    walked.push_back(slot.dir);
    WalkUnreached(cache, i, *slot.dir, out);
  }
  return out;
}

}  // namespace lstchk
