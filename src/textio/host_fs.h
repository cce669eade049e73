// DOS names on the host file system: both separators, a drive letter as the
// one tree, components matched case-insensitively (the exact match first),
// wildcards in the last component, regular files only. Directory listings
// are cached by name so that a lookup costs no system call in the common
// case; sizes are never cached.
#ifndef LSTCHK_TEXTIO_HOST_FS_H
#define LSTCHK_TEXTIO_HOST_FS_H

#include <memory>
#include <string>
#include <string_view>

namespace lstchk {

struct DirCache;  // dir_cache.h

struct HostFs {
  HostFs();
  ~HostFs();
  HostFs(HostFs&&) noexcept;
  HostFs& operator=(HostFs&&) noexcept;
  std::unique_ptr<DirCache> cache;
  // The errno behind the last failed open or write (one the program
  // stands for itself, such as EACCES for a read-only file, where no call
  // failed).
  int lastErrno = 0;
};

// The error number for a host errno, by the table of the platform notes.
int ErrorNumberOf(int err);

// Each of these returns 0 or an error number, and never blocks.

// Opens the regular file a name resolves to for reading, shared; *fd is
// set on success. Anything else bearing the name (a directory, a device, a
// FIFO) gives 75 and is never opened.
int HostOpenForReading(HostFs& fs, std::string_view name, int* fd);

// The length of a file as the open that proved it regular measured it,
// and when (PreciseNow).
struct OpenMeasure {
  int64_t size = -1;
  int64_t at = 0;
};
// The same, also giving the open's own measure of the file.
int HostOpenForReading(HostFs& fs, std::string_view name, int* fd, OpenMeasure* measure);
// Opens the existing file the name matches case-insensitively, keeping its
// bytes, or creates it under the name as given (mode 0666 less the umask).
// A device is opened as it is; a FIFO with no reader gives 68; a file
// without any write permission bit gives 75, also for root.
int HostOpenForWriting(HostFs& fs, std::string_view name, int* fd);
// True when a regular file matches the name or pattern. A file found by
// its name is held open for an HostOpenForReading of the same name within
// 50 ms, which then costs no further system call.
bool HostFileExists(HostFs& fs, std::string_view name);
// The position (0 to count - 1) of the first prefix for which
// HostFileExists(prefix + name) holds, trying them in order, or -1. Each
// prefix ending in a separator is resolved from a memo kept by position,
// and the name is hashed once and looked for in each directory's names;
// any other case is tried as HostFileExists itself would try it.
int HostFindFirstExisting(HostFs& fs, const std::string* prefixes, int count,
                          std::string_view name);
// Closes the file held by HostFileExists, if any.
void HostReleaseHeld(HostFs& fs);
// Deletes the matching regular files in the order their directory lists
// them; 53 when none matches, 75 at a read-only one (deletion stops there).
int HostDeleteFiles(HostFs& fs, std::string_view name);
// The same device and inode, or for a file not there yet the same
// directory and the same last component compared case-insensitively.
bool HostSameFile(HostFs& fs, std::string_view first, std::string_view second);

}  // namespace lstchk

#endif
