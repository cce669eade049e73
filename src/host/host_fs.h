// DOS names on the host file system: both separators, a drive letter as the
// one tree, components matched case-insensitively (the exact match first),
// wildcards in the last component, regular files only. Directory listings
// are cached by name so that a lookup costs no system call in the common
// case; sizes are never cached. Defined in host_fs.cpp, host_open.cpp (the
// opens) and host_find.cpp (HostFindFirstExisting).
#ifndef LSTCHK_HOST_HOST_FS_H
#define LSTCHK_HOST_HOST_FS_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/error_numbers.h"
#include "host/os_files.h"

namespace lstchk {

struct DirCache;  // the directory cache (dir_cache.h), its state its own
struct DirCacheFree {
  void operator()(DirCache* cache) const noexcept;
};
using DirCachePtr = std::unique_ptr<DirCache, DirCacheFree>;

struct HostFs {
  HostFs();
  DirCachePtr cache;
  const OsCalls* os = &kHostCalls;  // the host calls, shared with the cache (UseOsCalls)
};

// Makes every host call of the file system go through the table (a test's,
// to make some call fail); an output opened before keeps the table it had
// for its writes.
void UseOsCalls(HostFs& fs, const OsCalls* calls);

// Each of these gives the failure (its error number and the host's code for
// its reason; a number of 0 for none), and never blocks.

// Opens the regular file a name resolves to for reading, shared. Anything
// else bearing the name (a directory, a device, a FIFO) gives 75 and is
// never opened.
OsOpened HostOpenForReading(HostFs& fs, std::string_view name);
// Opens the existing file the name matches case-insensitively, keeping its
// bytes, or creates it under the name as given (mode 0666 less the umask).
// A device is opened as it is; a FIFO with no reader gives 68; a file
// without any write permission bit gives 75, also for root. The output
// tells whether it is a regular file.
OsOutput HostOpenForWriting(HostFs& fs, std::string_view name);
// HostOpenForWriting for a file that must be new: a regular file bearing
// the name (compared case-insensitively) gives 75 with the host's "exists"
// reason and is never opened, and a missing one is created exclusively, so
// that one made meanwhile by another program is refused the same way.
OsOutput HostCreateNew(HostFs& fs, std::string_view name);
// Which file an open file is: its volume and its number there (device
// and inode on POSIX).
struct FileIdentity {
  bool known = false;  // false: the number is not open, or its stat failed
  bool regular = false;
  uint64_t device = 0;
  uint64_t inode = 0;
};
// Deletes the regular file the name resolves to only while it is the file
// of that identity; 53 when it is not there or is another one.
OsError HostDeleteIfSame(HostFs& fs, std::string_view name, uint64_t volume, uint64_t fileId);

// What a lookup through a list of directory prefixes found.
struct FoundFile {
  int at = -1;         // the position of the prefix; -1: none gives a file
  int64_t length = 0;  // by the stat that confirmed the file; 0 for a pattern
  // Which file it is, by that stat, where the host's measure tells.
  bool identified = false;
  uint64_t volume = 0;
  uint64_t fileId = 0;
  // A file measured without its identity (Windows): HostFoundIsOpen tells
  // whether it is an open file.
  bool measuredOnly = false;
};

// Whether the file that the last lookup to find one (HostFileExists,
// HostFindFirstExisting) found and measured only is the open file of that
// name (OsNameOfOpen).
bool HostFoundIsOpen(const HostFs& fs, const OsOpenName& open);

// True when a regular file matches the name or pattern. A yes of the cache
// is confirmed by one stat of the file's path, whose measure is then stored
// in *found when it is given (its position is left alone; a length of 0
// for a pattern, which names no one file).
bool HostFileExists(HostFs& fs, std::string_view name, FoundFile* found = nullptr);
// What bears the name, found as HostFileExists finds a file (a regular
// file first), after links: kMissing when nothing does or the name is a
// pattern. For a name that no regular file bears, to say what does.
OsStat HostStatOfName(HostFs& fs, std::string_view name);
// The first prefix for which HostFileExists(prefix + name) holds, trying
// them in order, with the length that it measured. The list (up to 50
// prefixes, kMaxIndexedSlots) is taken as one: the directories its prefixes name, each
// resolved and checked by its own rules, and one index of all their names,
// so that a name in none of them costs one probe. Between those checks (at
// most 50 ms apart) the same array is taken to hold the same prefixes, as
// the download directories of a run do. A prefix without a separator at
// its end, a directory that cannot be listed and a name that is no plain
// last component are tried as HostFileExists itself would try them.
FoundFile HostFindFirstExisting(HostFs& fs, const std::string* prefixes, int count,
                                std::string_view name);
// Starts loading into the processor's caches what HostFindFirstExisting of
// the name reads (PrefetchSlot: first the index's slot, with `deep` the
// entry it names); changes nothing.
void HostPrefetchLookup(const HostFs& fs, std::string_view name, bool deep);
// Brings the list's directories up to date as a lookup through it would,
// noting what keeps any of them from use.
void HostCheckDirectories(HostFs& fs, const std::string* prefixes, int count);

// The positions of the list (bit i for position i) whose directory part
// names a directory that can be listed and searched and holds no regular
// file, after links: what a disk that is not mounted leaves.
uint64_t HostEmptyDirectories(HostFs& fs, const std::string* prefixes, int count);
// From now on HostFindFirstExisting marks each file it finds in a listed
// directory of the list as reached, and the marks stay with the names
// when a directory is read again.
void HostMarkFoundFiles(HostFs& fs);
// A regular file of one of the list's directories that no lookup marked.
struct UnreachedFile {
  int at = 0;             // the first position of the list that names its directory
  std::string name;       // as the directory holds it
  bool caseTwin = false;  // another entry there has the same upper-cased name
  int shadowedAt = -1;    // an earlier position whose directory holds a file of
                          // the name, which a lookup of it finds first; -1: none
  std::string path;       // the host path
};
// Every regular file (after links) of the list's listed directories, each
// directory once at its first position, in listing order, that no lookup
// marked; the names the host hides by their spelling (a leading point on
// POSIX) are left out. The directories are brought up to date as a lookup
// would (a changed one is read again, keeping its marks); none is read
// for the walk itself. A prefix without a separator at its end, or a
// directory that cannot be listed, is not walked.
std::vector<UnreachedFile> HostUnreachedFiles(HostFs& fs, const std::string* prefixes, int count);

// A position of the list whose directory the lookups could not use as it
// is, since the list was first looked through.
struct DirReport {
  int at = 0;                 // the position, from 0
  bool cannotSearch = false;  // missing, not a directory or out of reach (else:
                              // not listed, so only exact names were found)
  OsError failure;            // why, in the system's words by OsErrorText
};
// The positions with such a trouble, in order, one report each.
std::vector<DirReport> HostDirectoryReports(const HostFs& fs);
// Puts the regular file the first name resolves to in the place of what
// the second names (the existing file it matches case-insensitively,
// else a new name as given), in one step.
OsError HostReplace(HostFs& fs, std::string_view from, std::string_view to);
// The same device and inode, or for a file not there yet the same
// directory and the same last component compared case-insensitively.
bool HostSameFile(HostFs& fs, std::string_view first, std::string_view second);
// The name with each directory component the disk holds spelled as the
// disk spells it, and the last component too when it names what opening
// it would (for writing: a regular file or a device; else a regular
// file). What is not there, a pattern, a component of a directory that
// cannot be listed, "." and "..", the separators and a drive stay as
// given; the components after a ".." are spelled from the directory it
// leads to (on a host that reads it as text, the one before the component
// it takes away, whether or not that exists).
std::string HostDiskSpelling(HostFs& fs, std::string_view name, bool forWriting);

}  // namespace lstchk

#endif
