// The directory cache's state, for the cache's own files alone:
// dir_cache.cpp (the directories, their reads and the directory parts
// resolved to them), dir_spelling.cpp (names spelled as the disk spells
// them), dir_list.cpp (the list of download directories taken as one),
// and the cache's own test, which looks at its timing and its index. Every
// other file uses the cache through dir_cache.h, where these types are
// only named.
#ifndef LSTCHK_HOST_DIR_CACHE_INTERNAL_H
#define LSTCHK_HOST_DIR_CACHE_INTERNAL_H

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/clock.h"
#include "host/dir_cache.h"
#include "host/name_index.h"
#include "host/os_files.h"
#include "host/slot_index.h"

namespace lstchk {

// One name of a directory, in 20 bytes. A name of up to 12 bytes (every
// 8.3 name) is kept in the entry itself, so that a lookup that reaches the
// entry has the name at hand; a longer one is kept in the directory's
// `names`, one after another (NameOf).
struct DirEntry {
  static constexpr size_t kInline = 12;
  union {
    char bytes[kInline];
    uint32_t at;  // where a longer name starts in the directory's names
  } name = {};
  uint16_t nameSize = 0;
  EntryKind kind = EntryKind::kUnknown;
  bool alone : 1 = true;     // no other entry has the same upper-cased name
  bool reached : 1 = false;  // a lookup through the list found this file (DirCache::marking)
  int32_t nextSame = -1;     // next entry with the same upper-cased name, in read order
};
static_assert(sizeof(DirEntry) == 20, "a cached name costs its entry's 20 bytes");

// A directory's names as one read gave them.
struct DirNames {
  std::vector<DirEntry> entries;  // in the order the directory lists them
  std::string names;              // the bytes of the longer names, one after another
};

// The name of an entry of a read whose longer names are in `names`.
inline std::string_view NameIn(const std::string& names, const DirEntry& entry) {
  if (entry.nameSize <= DirEntry::kInline)
    return std::string_view(entry.name.bytes, entry.nameSize);
  return std::string_view(names).substr(entry.name.at, entry.nameSize);
}

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

struct CachedDir {
  // Host path; "" is the working directory, which the program never
  // changes (a change would be seen only by the next 50 ms check).
  std::string path;
  bool exists = false;
  bool listed = false;         // false: cannot be read, lookups use exact paths
  bool stale = true;           // read again on next use
  bool coarse = false;         // mtime too close to the read to trust a check
  bool changed = false;        // seen changed; read again once the read bound allows
  bool walkedThrough = false;  // other directories were found by its names
  bool searchable = true;      // false: listed, but its names cannot be reached
  bool everRead = false;       // a read after the first counts toward the run's bound
  OsError trouble;             // why it is missing, not listed or not searchable
  uint64_t listPositions = 0;  // the positions of the list whose index holds its names
  uint64_t volume = 0;         // its identity and times when last read
  uint64_t fileId = 0;
  int64_t modifiedNanos = 0;
  int64_t changedNanos = 0;
  int64_t checkedAt = 0;    // os->monotonicNow; a read counts as a check when it ends
  int64_t readEndedAt = 0;  // os->preciseNow, for the read bound
  int64_t readNanos = 0;    // how long the last read took
  uint64_t generation = 0;  // moves whenever its names change
  // Held open to measure its files without walking the path (OsOpenDirectory),
  // from the first measure after a read until the next read.
  OsHandle handle = kNoHandle;
  bool handleTried = false;
  std::vector<DirEntry> entries;  // in the order the directory lists them
  std::string names;              // their bytes, one after another
  NameIndex byUpper;              // upper-cased name -> first entry
};

// The name of one of the directory's entries.
inline std::string_view NameOf(const CachedDir& dir, const DirEntry& entry) {
  return NameIn(dir.names, entry);
}

constexpr int64_t kRecheckNanos = 50'000'000;
// The age on the coarse clock at which a check is due: 50 ms less one step
// of that clock, so that no answer rests on a check that is more than 50 ms
// old in real time.
inline int64_t CheckDueNanos() {
  static const int64_t due = [] {
    const int64_t step = MonotonicStep();
    return kRecheckNanos - (step < kRecheckNanos / 2 ? step : kRecheckNanos / 2);
  }();
  return due;
}

// A directory part as the callers wrote it, resolved to its directory.
struct ResolvedPrefix {
  CachedDir* dir = nullptr;  // nullptr: the directory part does not resolve
  int64_t resolvedAt = 0;
  uint64_t epoch = 0;
  OsError trouble;  // when it does not resolve: why
};

// The memo of directory parts: open addressing keyed by the exact bytes,
// so that the common lookup hashes its name once and compares one key.
struct PrefixTable {
  struct Slot {
    uint64_t hash = 0;
    bool used = false;
    std::string key;
    ResolvedPrefix value;
  };
  std::vector<Slot> slots;
  size_t used = 0;

  // The slot for a key: its own, or the empty one where it belongs.
  Slot& Find(std::string_view key, uint64_t hash);
  // Stores a key into the empty slot Find gave, growing the table first
  // when it is half full (which moves every slot).
  Slot& Add(std::string_view key, uint64_t hash);
};

// One directory prefix of a list looked through again and again (the
// download directories), with the resolution the memo gave it.
struct ListedPrefix {
  std::string key;  // the prefix as written
  ResolvedPrefix value;
};

// What kept a position of the list from being looked through as it is.
enum class DirTrouble : uint8_t {
  kNone,
  kCannotList,    // only exact names could be tried there
  kCannotSearch,  // missing, not a directory, or its names out of reach
};
struct SlotTrouble {
  DirTrouble trouble = DirTrouble::kNone;
  OsError failure;  // why
};

// The list of directory prefixes looked through again and again, taken as
// one: which directory each position names, and one index of their names.
// It is brought up to date whenever a position's answer would be checked
// again by its own directory's rules (at most every 50 ms), whenever any
// directory's names change, and at the program's own changes. A directory
// read again updates its own positions of the index, and only those.
struct DirList {
  struct Slot {
    CachedDir* dir = nullptr;  // nullptr: the prefix names no directory
    bool byPath = false;       // answered by the path: no separator at the
                               // end, or a directory that cannot be listed
    bool operator==(const Slot&) const = default;
  };
  PrefixArray taken;  // the array last brought up to date
  std::vector<Slot> slots;
  uint64_t byPath = 0;     // the positions answered by the path, one bit each
  SlotIndex index;         // the names of the other positions' directories
  int64_t freshUntil = 0;  // os->monotonicNow up to which the answers hold
  uint64_t epoch = 0;      // the cache's epoch and changes when last brought
  uint64_t changes = 0;    // up to date
  uint64_t version = 0;    // moves whenever the index changes
  uint64_t builds = 0;     // moves whenever it is built anew
  // Per position, the first trouble seen there since the list was taken
  // (one that kept every name out wins over one that kept some).
  std::vector<SlotTrouble> troubles;
};

struct DirCache {
  TextMap<std::unique_ptr<CachedDir>> dirs;  // by host path; nodes never move
  PrefixTable prefixes;
  std::vector<ListedPrefix> listPrefixes;  // by position in the list
  DirList list;
  // Moves whenever what a directory part resolves to may have changed: the
  // names of a directory that others were found through, a directory
  // appearing or going, the program's own changes.
  uint64_t epoch = 1;
  uint64_t changes = 0;        // moves whenever any directory's names change
  int64_t firstReadAt = -1;    // os->preciseNow when the first directory read began
  int64_t readAgainNanos = 0;  // what the reads after each directory's first took
  // The path the last measure of a file went to (MeasuredPath), written
  // by the two measures alone (MeasureEntry, StatExact).
  std::string measured;
  std::string scratch;              // the path of KindOf, kept to avoid allocation
  std::string joined;               // the same: a prefix and a name (JoinedPrefix)
  DirNames readBuffer;              // scratch for a directory read
  const OsCalls* os = &kHostCalls;  // the host calls (HostFs::os)
  int heldHandles = 0;              // directories held open, at most kMaxHeldHandles
  // Lookups through the list mark the entries they find, and a read again
  // keeps the marks of the names still there.
  bool marking = false;

  DirCache() = default;
  ~DirCache();
  DirCache(const DirCache&) = delete;
  DirCache& operator=(const DirCache&) = delete;
};

// ResolveDirPart for a prefix of a list, its answer copied into `memo`
// (with the host's code for why, when it does not resolve).
CachedDir* ResolveListed(DirCache& cache, ListedPrefix& memo, std::string_view prefix, int64_t now);

// Fills the list's index anew from the directories of its positions.
void BuildListIndex(DirList& list);
// The names of dir entered into (or taken out of) position i of the index.
void IndexAtPosition(DirList& list, CachedDir& dir, int i);
void UnindexAtPosition(DirList& list, CachedDir& dir, int i);
// The node for a host path, created (not yet read) when it is new.
CachedDir& DirNode(DirCache& cache, std::string_view path);
// Brings a node up to date by the rules of dir_cache.h.
void Refresh(DirCache& cache, CachedDir& dir, int64_t now);
// The same as FindEntry, the name's UpperHash computed here.
const DirEntry* FindEntry(DirCache& cache, const CachedDir& dir, std::string_view name,
                          Wanted wanted, EntryKind* kind);
// The kind of an entry after links (one stat for kUnknown).
EntryKind KindOf(DirCache& cache, const CachedDir& dir, const DirEntry& entry);

}  // namespace lstchk

#endif
