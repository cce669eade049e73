// The FILE_ID.DIZ member of an archive, read into memory and never
// extracted: the archive is known by its content, not its name. Defined in
// archive_posix.cpp (libarchive) and archive_win.cpp (no archive library:
// no archive is read).
#ifndef LSTCHK_HOST_ARCHIVE_H
#define LSTCHK_HOST_ARCHIVE_H

#include <cstddef>
#include <string>

#include "host/os_files.h"

namespace lstchk {

// The most of the member that is read.
constexpr size_t kMaxDescriptionBytes = 64 * 1024;

// Whether this build reads archives at all.
bool ReadsArchives();
// A file looked at once: what it is, and the first kMaxDescriptionBytes
// of its member named FILE_ID.DIZ (in any case, at the archive's top
// level) when it is an archive of a kind the library reads (ZIP, 7z, RAR,
// LHA, CAB, tar, cpio, ISO 9660, ar, xar, also compressed with gzip,
// bzip2, xz, lzma, lzip, zstd, lz4 or compress) that holds one. A file
// that is no such archive, one without that member, a corrupt or an
// encrypted one gives none, and nothing is said.
struct ProbedFile {
  OsStat st;  // by the open file, or by the path when it cannot be opened
  bool described = false;
  std::string description;
};
// The directory whose files are looked at one after another: held open
// from one to the next (where the host holds a directory for that), so
// that each file is opened by its name alone and its directory's path is
// not walked again for each.
struct ProbedDirectory {
  std::string path;
  OsHandle handle = kNoHandle;
  ProbedDirectory() = default;
  ProbedDirectory(const ProbedDirectory&) = delete;
  ProbedDirectory& operator=(const ProbedDirectory&) = delete;
  ~ProbedDirectory() {
    if (handle != kNoHandle) OsCloseDirectory(handle);
  }
};
// Opens the file at the host path, whose last nameLength bytes are its
// name in its directory, for reading (never waiting, and never reading
// what is not a regular file) and looks at it; `held` is the directory
// the previous file was in, and becomes this one's.
ProbedFile ProbeFile(ProbedDirectory& held, const std::string& hostPath, size_t nameLength);
// The FILE_ID.DIZ of an archive held in memory, as ProbeFile reads it.
bool DescriptionMemberOf(const void* data, size_t size, std::string* bytes);

}  // namespace lstchk

#endif
