// The FILE_ID.DIZ member of an archive, read into memory and never
// extracted: the archive is known by its content, not its name. Defined in
// archive_posix.cpp (libarchive) and archive_win.cpp (no archive library:
// no archive is read).
#ifndef LSTCHK_HOST_ARCHIVE_H
#define LSTCHK_HOST_ARCHIVE_H

#include <cstddef>
#include <string>

namespace lstchk {

// The most of the member that is read.
constexpr size_t kMaxDescriptionBytes = 64 * 1024;

// Whether this build reads archives at all.
bool ReadsArchives();
// The first kMaxDescriptionBytes of the member named FILE_ID.DIZ (in any
// case, at the archive's top level) of the regular file at the host path,
// when it is an archive of a kind the library reads (ZIP, 7z, RAR, LHA,
// CAB, tar, cpio, ISO 9660, ar, xar, also compressed with gzip, bzip2 or
// xz). False, with nothing said, for a file that is no such archive, one
// without that member, a corrupt or an encrypted one.
bool ReadDescriptionMember(const std::string& hostPath, std::string* bytes);
// The same for an archive held in memory.
bool DescriptionMemberOf(const void* data, size_t size, std::string* bytes);

}  // namespace lstchk

#endif
