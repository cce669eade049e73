// The directory cache: which names each directory holds, upper-cased to
// their real names and kinds, so that a lookup is answered from memory.
// Only names are kept, never sizes. A cached directory is checked again by
// one stat at most every 50 ms, and read again when that check fails; one
// whose mtime was less than 2 s old when it was read (a coarse clock could
// hide a change in the same tick) is read again every 50 ms instead, while
// one whose mtime lies in the future is checked by its times like any
// other (a change sets them to the present). No directory is read again
// sooner than ten times as long as its last read took, and all reads again
// together take at most a tenth of the time since the first read, so that
// directories other programs keep changing cost at most a tenth of the run
// however many they are; the program's own changes are read at once.
#ifndef LSTCHK_HOST_DIR_CACHE_H
#define LSTCHK_HOST_DIR_CACHE_H

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/clock.h"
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
  const std::string* prefixes = nullptr;  // the caller's array, by identity
  int count = 0;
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
  uint64_t changes = 0;             // moves whenever any directory's names change
  int64_t firstReadAt = -1;         // os->preciseNow when the first directory read began
  int64_t readAgainNanos = 0;       // what the reads after each directory's first took
  std::string path;                 // scratch of dir_cache.cpp alone, kept to avoid allocation
  std::string joined;               // the same: a prefix and a name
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

// "" joined with a name is the name itself (the working directory).
std::string JoinPath(std::string_view dir, std::string_view name);
// The same into `path`, reusing its storage.
void JoinPathInto(std::string_view dir, std::string_view name, std::string& path);
// The kind of what a host path names, after links; kMissing for nothing.
EntryKind KindOfPath(const DirCache& cache, const std::string& path);

// The node for a host path, created (not yet read) when it is new.
CachedDir& DirNode(DirCache& cache, std::string_view path);
// Brings a node up to date by the rules above.
void Refresh(DirCache& cache, CachedDir& dir, int64_t now);
// The directory that a DOS directory part names, each component matched
// case-insensitively, the exact name first; memoised for 50 ms under the
// part's BytesHash.
CachedDir* ResolveDirPart(DirCache& cache, std::string_view dirPart, uint64_t dirHash, int64_t now);
// The kind of an entry after links (one stat for kUnknown).
EntryKind KindOf(DirCache& cache, const CachedDir& dir, const DirEntry& entry);

enum class Wanted { kFile, kDirectory, kNotDirectory };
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
// ResolveDirPart for a prefix of a list, its answer copied into `memo`
// (with the host's code for why, when it does not resolve).
CachedDir* ResolveListed(DirCache& cache, ListedPrefix& memo, std::string_view prefix, int64_t now);

// The entry matching a component among the entries of the wanted kind: the
// exact name, else the case-insensitive match that sorts first by bytes.
// Needs a listed directory. The kind found is stored in *kind.
const DirEntry* FindEntry(DirCache& cache, const CachedDir& dir, std::string_view name,
                          Wanted wanted, EntryKind* kind);
// The same, with the name's UpperHash already known.
const DirEntry* FindEntry(DirCache& cache, const CachedDir& dir, std::string_view name,
                          uint64_t upperHash, Wanted wanted, EntryKind* kind);
// Fills the list's index anew from the directories of its positions.
void BuildListIndex(DirList& list);
// The names of dir entered into (or taken out of) position i of the index.
void IndexAtPosition(DirList& list, CachedDir& dir, int i);
void UnindexAtPosition(DirList& list, CachedDir& dir, int i);
// One stat of the exact name in the directory (one that cannot be listed).
OsStat StatExact(DirCache& cache, const CachedDir& dir, std::string_view name);
// A prefix of a list and a name as one DOS name, good until the next call.
const std::string& JoinedPrefix(DirCache& cache, std::string_view prefix, std::string_view name);
// The measure of a file the directory's listing showed, by its name on
// disk: through the directory's handle where the host gives one, else by
// the joined path.
OsStat MeasureEntry(DirCache& cache, CachedDir& dir, std::string_view name);
// The program's own change in a directory: its names are read again at once
// (under every path that leads to it).
void ForgetDirectory(DirCache& cache, const CachedDir& dir);
// The entry of dir that a lookup through the list found is marked reached.
void MarkReached(CachedDir& dir, const DirEntry& entry);
// After a read that changed dir's names: each reached entry of `old` marks
// the entry of the very same name that dir holds now.
void CarryReached(CachedDir& dir, const DirNames& old);

// A name the cache shows is gone from the disk: the cache is behind. True
// when the read bound lets the directory be read again at once (it then is,
// at its next use); false when it is read as soon as the bound allows.
bool ReadAgainSoon(DirCache& cache, CachedDir& dir);

}  // namespace lstchk

#endif
