// Looking a name up through a list of directory prefixes (the download
// directories) as one: the list's index says which positions hold the
// name, and only those are looked at, in order.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "textio/dir_cache.h"
#include "textio/dos_name.h"
#include "textio/host_fs.h"
#include "textio/host_lookup.h"

namespace lstchk {

namespace {

bool TryJoined(HostFs& fs, const std::string& prefix, std::string_view name, int64_t* length) {
  DirCache& cache = *fs.cache;
  cache.joined.assign(prefix);
  cache.joined.append(name);
  return HostFileExists(fs, cache.joined, length);
}

// Each prefix tried as HostFileExists itself would try it.
FoundFile FindByPath(HostFs& fs, const std::string* prefixes, int count, std::string_view name) {
  FoundFile found;
  for (int i = 0; i < count; ++i)
    if (TryJoined(fs, prefixes[i], name, &found.length)) {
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
  *now = CoarseNow(cache.clock);
  return dir;
}

// True when every position still answers as the list says, with no system
// call: the same array, nothing changed in the cache since, and no
// position's own check due.
bool ListHolds(const DirCache& cache, const std::string* prefixes, int count) {
  const DirList& list = cache.list;
  return list.prefixes == prefixes && list.count == count && list.epoch == cache.epoch &&
         list.changes == cache.changes && CoarseNow(cache.clock) <= list.freshUntil;
}

void BuildIndex(DirList& list) {
  size_t names = 0;
  for (const DirList::Slot& slot : list.slots)
    if (slot.dir != nullptr && !slot.byPath) names += slot.dir->entries.size();
  list.index.Reset(names);
  for (int i = 0; i < list.count; ++i) {
    const DirList::Slot& slot = list.slots[i];
    if (slot.dir == nullptr || slot.byPath) continue;
    // Links count, since a link to a file is a file; FindEntry decides.
    for (const DirEntry& entry : slot.dir->entries)
      if (entry.kind == EntryKind::kFile || entry.kind == EntryKind::kUnknown)
        list.index.Add(entry.upperHash, i);
  }
  ++list.builds;
}

// Each position's directory brought up to date by its own rules (memo,
// 50 ms check, read), and the index built again when any of them changed.
void BringUpToDate(DirCache& cache, const std::string* prefixes, int count) {
  DirList& list = cache.list;
  // What moves while the positions are brought up to date is looked at
  // again by the next lookup.
  const uint64_t epoch = cache.epoch, changes = cache.changes;
  if (cache.listPrefixes.size() < static_cast<size_t>(count)) cache.listPrefixes.resize(count);
  bool changed = list.count != count;
  list.slots.resize(count);
  list.byPath = 0;
  int64_t now = CoarseNow(cache.clock);
  int64_t checkedAt = INT64_MAX;  // the oldest resolution or check an answer rests on
  for (int i = 0; i < count; ++i) {
    const std::string& prefix = prefixes[i];
    DirList::Slot slot;
    if (prefix.empty() || !IsSeparator(prefix.back())) {
      slot.byPath = true;
    } else {
      CachedDir* dir = ListedDir(cache, i, prefix, &now);
      checkedAt = std::min(checkedAt, cache.listPrefixes[i].value.resolvedAt);
      if (dir != nullptr) {
        checkedAt = std::min(checkedAt, dir->checkedAt);
        slot = DirList::Slot{dir, dir->generation, !dir->listed};
      }
    }
    changed = changed || !(slot == list.slots[i]);
    list.slots[i] = slot;
    if (slot.byPath) list.byPath |= uint64_t{1} << i;
  }
  list.prefixes = prefixes;
  list.count = count;
  list.epoch = epoch;
  list.changes = changes;
  list.freshUntil = checkedAt == INT64_MAX ? INT64_MAX : checkedAt + CheckDueNanos();
  if (changed) BuildIndex(list);
}

// Whether position i gives the file; a name its directory showed and the
// disk no longer holds is looked for again once the list is up to date.
bool TrySlot(HostFs& fs, const std::string* prefixes, int count, int i, std::string_view name,
             uint64_t hash, int64_t* length) {
  DirCache& cache = *fs.cache;
  for (bool again = false;; again = true) {
    const DirList::Slot& slot = cache.list.slots[i];
    if (slot.byPath) return TryJoined(fs, prefixes[i], name, length);
    if (slot.dir == nullptr) return false;
    EntryKind kind;
    const DirEntry* entry = FindEntry(cache, *slot.dir, name, hash, Wanted::kFile, &kind);
    if (entry == nullptr) return false;
    JoinPathInto(slot.dir->path, entry->name, cache.path);
    const Answer answer = ConfirmFile(cache, *slot.dir, false, length);
    if (answer != Answer::kStale || again) return answer == Answer::kYes;
    BringUpToDate(cache, prefixes, count);
  }
}

}  // namespace

FoundFile HostFindFirstExisting(HostFs& fs, const std::string* prefixes, int count,
                                std::string_view name) {
  if (count <= 0) return FoundFile{};
  if (OsReadsNamesAsText()) name = WithoutTrailingPoints(name);
  if (count > kMaxIndexedSlots || !IsLookupComponent(name))
    return FindByPath(fs, prefixes, count, name);
  DirCache& cache = *fs.cache;
  if (!ListHolds(cache, prefixes, count)) BringUpToDate(cache, prefixes, count);
  const uint64_t hash = UpperHash(name);
  const DirList& list = cache.list;
  FoundFile found;
  uint64_t builds = list.builds;
  uint64_t candidates = list.byPath | list.index.PositionsOf(hash);
  while (candidates != 0) {
    const int i = __builtin_ctzll(candidates);
    if (TrySlot(fs, prefixes, count, i, name, hash, &found.length)) {
      found.at = i;
      return found;
    }
    candidates &= candidates - 1;
    // A position read again on the way may hold the name now.
    if (list.builds != builds) {
      builds = list.builds;
      candidates = (list.byPath | list.index.PositionsOf(hash)) & (~uint64_t{1} << i);
    }
  }
  return found;
}

}  // namespace lstchk
