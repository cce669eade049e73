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
// LHA, CAB, tar, cpio, ISO 9660, ar, xar, also compressed with gzip, bzip2
// or xz) that holds one. A file that is no such archive, one without that
// member, a corrupt or an encrypted one gives none, and nothing is said.
struct ProbedFile {
  OsStat st;  // by the open file, or by the path when it cannot be opened
  bool described = false;
  std::string description;
};
// Opens the file at the host path for reading (never waiting, and never
// reading what is not a regular file) and looks at it.
ProbedFile ProbeFile(const std::string& hostPath);
// The FILE_ID.DIZ of an archive held in memory, as ProbeFile reads it.
bool DescriptionMemberOf(const void* data, size_t size, std::string* bytes);

}  // namespace lstchk

#endif
