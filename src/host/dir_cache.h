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
//
// Its state is the cache's own (dir_cache_internal.h): here a directory, an
// entry and the cache are only named, and reached through these functions.
// Defined in dir_cache.cpp, dir_spelling.cpp (SpellDirectoryPart) and
// dir_list.cpp (the list of download directories).
#ifndef LSTCHK_HOST_DIR_CACHE_H
#define LSTCHK_HOST_DIR_CACHE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_fs.h"
#include "host/os_files.h"

namespace lstchk {

// A list of directory prefixes, known by the array that holds them: the
// same array of the same length is the same list, whatever it holds now,
// as the download directories of a run are one array for the whole run.
// So a list is told from another with no look at its prefixes.
struct PrefixArray {
  const std::string* first = nullptr;
  int count = 0;
  bool operator==(const PrefixArray&) const = default;
};

struct CachedDir;  // one directory; nodes never move while the cache lives
struct DirEntry;   // one of its names, good until the directory is read again

// The cache, on the host's calls until UseCacheCalls.
DirCachePtr NewDirCache();
void UseCacheCalls(DirCache& cache, const OsCalls* calls);

// --- Bringing a directory up to date

// The directory that a DOS directory part names, each component matched
// case-insensitively, the exact name first, each directory on the way
// brought up to date; memoised for 50 ms under the part's BytesHash.
// nullptr when the part does not resolve.
CachedDir* ResolveDirPart(DirCache& cache, std::string_view dirPart, uint64_t dirHash, int64_t now);
// For the program's own operations on a directory, which must see it as
// it is now rather than as it was up to 50 ms ago.
void ReadAgain(DirCache& cache, CachedDir& dir, int64_t now);
// The program's own change in a directory: its names are read again at once
// (under every path that leads to it).
void ForgetDirectory(DirCache& cache, const CachedDir& dir);
// A name the cache shows is gone from the disk: the cache is behind. True
// when the read bound lets the directory be read again at once (it then is,
// at its next use); false when it is read as soon as the bound allows.
bool ReadAgainSoon(DirCache& cache, CachedDir& dir);

// --- A directory's state

struct DirState {
  bool listed = false;  // false: cannot be read, lookups use exact paths
  uint64_t volume = 0;  // its identity when last read
  uint64_t fileId = 0;
};
DirState StateOf(const CachedDir& dir);
// Its host path; "" is the working directory.
const std::string& PathOf(const CachedDir& dir);

// --- Looking a name up

enum class Wanted { kFile, kDirectory, kNotDirectory };
// The entry matching a component among the entries of the wanted kind: the
// exact name, else the case-insensitive match that sorts first by bytes.
// Needs a listed directory; the name's UpperHash is given. The kind found
// is stored in *kind.
const DirEntry* FindEntry(DirCache& cache, const CachedDir& dir, std::string_view name,
                          uint64_t upperHash, Wanted wanted, EntryKind* kind);
// The first regular file (after links), in listing order, whose name a
// pattern matches; nullptr for none. Needs a listed directory.
const DirEntry* FirstFileMatching(DirCache& cache, const CachedDir& dir, std::string_view pattern);
// The kind of what a host path names, after links; kMissing for nothing.
EntryKind KindOfPath(const DirCache& cache, const std::string& path);
// One stat of the exact name in the directory (one that cannot be listed),
// by the path MeasuredPath then gives.
OsStat StatExact(DirCache& cache, const CachedDir& dir, std::string_view name);
// The measure of a file the directory's listing showed, by its name on
// disk: through the directory's handle where the host gives one, else by
// the joined path (then MeasuredPath).
OsStat MeasureEntry(DirCache& cache, CachedDir& dir, std::string_view name);
// The path the last MeasureEntry or StatExact measured by, good until the
// next one.
const std::string& MeasuredPath(const DirCache& cache);

// --- Names as the disk spells them

// The name of an entry as the directory holds it.
std::string_view NameOnDisk(const CachedDir& dir, const DirEntry& entry);
// "" joined with a name is the name itself (the working directory).
std::string JoinPath(std::string_view dir, std::string_view name);
// A prefix of a list and a name as one DOS name, good until the next call.
const std::string& JoinedPrefix(DirCache& cache, std::string_view prefix, std::string_view name);
// The directory part spelled into *spelled, each directory component the
// disk holds as the disk spells it (HostDiskSpelling).
void SpellDirectoryPart(DirCache& cache, std::string_view dirPart, int64_t now,
                        std::string* spelled);

// --- The list of download directories, taken as one

// The list's directories each brought up to date by its own rules, unless
// every position still answers as it did with no system call (the same
// array, nothing changed, no position's check due); what keeps any of
// them from use is noted. At most kMaxIndexedSlots positions.
void CheckList(DirCache& cache, PrefixArray list);
// What a look through the list's positions found.
struct SlotAnswer {
  enum Kind : uint8_t { kNone, kFound, kByPath } kind = kNone;
  int at = -1;  // the position that gave the file, or the one to try by its path
};
// Looks a plain last component (its UpperHash given) up in the positions
// of the list from `from` on, in order, after CheckList: the first whose
// directory gives the file (measured into *found, and marked reached while
// the cache is marking), or the first answered by its path, which the
// caller tries as HostFileExists would before looking on from the next.
SlotAnswer LookInSlots(DirCache& cache, PrefixArray list, std::string_view name, uint64_t hash,
                       int from, FoundFile* found);
// Starts loading into the processor's caches what LookInSlots of the hash
// reads: the slot of the list's index it reads first, or with `deep` (once
// that slot has come) the directory entry the slot names. Changes nothing.
void PrefetchSlot(const DirCache& cache, uint64_t hash, bool deep);
// After CheckList: the positions (bit i for position i) whose directory
// part names a directory that can be listed and searched and holds no
// regular file, after links.
uint64_t EmptyPositions(DirCache& cache, PrefixArray list);
// The positions whose directory could not be used as it is since the list
// was first looked through, in order, one report each.
std::vector<DirReport> ListReports(const DirCache& cache);

// --- The files reached by an entry

// From now on lookups through the list mark each file they find in a
// listed directory, and a read again keeps the marks of the names still
// there.
void StartMarking(DirCache& cache);
bool Marking(const DirCache& cache);
// The entry of dir that a lookup found is marked reached.
void MarkReached(CachedDir& dir, const DirEntry& entry);
// After CheckList: every regular file (after links) of the list's listed
// directories that no lookup marked, as HostUnreachedFiles gives them.
std::vector<UnreachedFile> UnreachedInList(DirCache& cache, PrefixArray list);

}  // namespace lstchk

#endif
