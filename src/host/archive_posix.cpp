// FILE_ID.DIZ through libarchive: only the formats and filters that need
// no other program and name no file outside the archive (not mtree, whose
// entries point at files on the disk, nor the raw format, which takes any
// file for an archive), headers walked until the member, its data read
// into memory.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/archive.h"
#include "host/os_files.h"

namespace lstchk {

namespace {

constexpr size_t kBlock = 16 * 1024;  // what is read at a time; a format asks for more

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

ArchivePtr NewReader() {
  ArchivePtr a(archive_read_new());
  if (!a) return a;
  archive* r = a.get();
  archive_read_support_filter_gzip(r);
  archive_read_support_filter_bzip2(r);
  archive_read_support_filter_xz(r);
  archive_read_support_format_zip(r);
  archive_read_support_format_7zip(r);
  archive_read_support_format_rar(r);
  archive_read_support_format_rar5(r);
  archive_read_support_format_lha(r);
  archive_read_support_format_cab(r);
  archive_read_support_format_tar(r);
  archive_read_support_format_cpio(r);
  archive_read_support_format_iso9660(r);
  archive_read_support_format_ar(r);
  archive_read_support_format_xar(r);
  return a;
}

// A top-level member named FILE_ID.DIZ in any case ("./" before it counts
// as the top level, as tar writes it).
bool IsDescriptionName(const char* path) {
  if (path == nullptr) return false;
  if (std::strncmp(path, "./", 2) == 0) path += 2;
  return strcasecmp(path, "FILE_ID.DIZ") == 0;
}

bool ReadMember(archive* a, std::string* bytes) {
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(a, &entry);
    if (status == ARCHIVE_EOF || status == ARCHIVE_FATAL) return false;
    if (status < ARCHIVE_WARN) continue;
    if (archive_entry_filetype(entry) != AE_IFREG ||
        !IsDescriptionName(archive_entry_pathname(entry)))
      continue;
    if (archive_entry_is_encrypted(entry)) return false;
    bytes->clear();
    char buffer[4096];
    while (bytes->size() < kMaxDescriptionBytes) {
      const size_t want = std::min(sizeof buffer, kMaxDescriptionBytes - bytes->size());
      const la_ssize_t n = archive_read_data(a, buffer, want);
      if (n < 0) return false;  // corrupt, or encrypted after all
      if (n == 0) break;
      bytes->append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
}

// Whether the bytes at a tar header's place form one: its checksum, the
// unsigned sum of the 512 bytes with the checksum field taken as blanks,
// written in octal in that field.
bool IsTarHeader(const unsigned char* h, size_t n) {
  if (n < 512) return false;
  unsigned sum = 0;
  for (size_t i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? ' ' : h[i];
  unsigned stored = 0;
  size_t i = 148;
  while (i < 156 && h[i] == ' ') ++i;
  if (i == 156 || h[i] < '0' || h[i] > '7') return false;
  for (; i < 156 && h[i] >= '0' && h[i] <= '7'; ++i) stored = stored * 8 + (h[i] - '0');
  return stored == sum;
}

bool StartsWith(const unsigned char* h, size_t n, size_t at, const char* magic, size_t size) {
  return n >= at + size && std::memcmp(h + at, magic, size) == 0;
}

// Whether the file's first bytes (and, for an ISO 9660 image, its
// volume descriptor) are those of a format or filter the reader knows, so
// that a file of any other kind costs one read and never the library's.
// A program file ("MZ") may carry an archive after it (a self-extracting
// one), which the library finds.
bool MayBeArchive(int fd, const unsigned char* h, size_t n, int64_t size) {
  static constexpr struct {
    size_t at;
    const char* magic;
    size_t size;
  } kMagic[] = {
      {0, "PK\x03\x04", 4},
      {0, "PK\x05\x06", 4},
      {0, "PK00", 4},
      {0, "7z\xbc\xaf\x27\x1c", 6},
      {0, "Rar!\x1a\x07", 6},
      {0, "MSCF", 4},
      {0, "\x1f\x8b", 2},
      {0, "BZh", 3},
      {0,
       "\xfd"
       "7zXZ\x00",
       6},
      {0, "070707", 6},
      {0, "070701", 6},
      {0, "070702", 6},
      {0, "\xc7\x71", 2},
      {0, "\x71\xc7", 2},
      {0, "!<arch>\n", 8},
      {0, "xar!", 4},
      {0, "MZ", 2},
      {257, "ustar", 5},
  };
  for (const auto& m : kMagic)
    if (StartsWith(h, n, m.at, m.magic, m.size)) return true;
  // LHA: "-lh?-" or "-lz?-" after the header's size and checksum bytes.
  if (n >= 7 && h[2] == '-' && h[3] == 'l' && (h[4] == 'h' || h[4] == 'z') && h[6] == '-')
    return true;
  if (IsTarHeader(h, n)) return true;
  // An ISO 9660 image is whole sectors of 2048 bytes.
  unsigned char volume[5];
  return size >= 32769 + 5 && size % 2048 == 0 && pread(fd, volume, sizeof volume, 32769) == 5 &&
         std::memcmp(volume, "CD001", 5) == 0;
}

}  // namespace

bool ReadsArchives() { return true; }

ProbedFile ProbeFile(const std::string& hostPath) {
  ProbedFile probed;
  // Never waits: whatever stands at the path now is read only when it is
  // a regular file, and one that cannot be opened is still measured.
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    probed.st = OsStatPath(hostPath);
    return probed;
  }
  probed.st = OsStatOpen(fd);
  unsigned char head[4096];
  ssize_t n = 0;
  if (probed.st.kind == EntryKind::kFile && (n = pread(fd, head, sizeof head, 0)) > 0 &&
      MayBeArchive(fd, head, static_cast<size_t>(n), probed.st.size)) {
    ArchivePtr a = NewReader();
    probed.described = a && archive_read_open_fd(a.get(), fd, kBlock) == ARCHIVE_OK &&
                       ReadMember(a.get(), &probed.description);
  }
  close(fd);
  return probed;
}

bool DescriptionMemberOf(const void* data, size_t size, std::string* bytes) {
  ArchivePtr a = NewReader();
  return a && archive_read_open_memory(a.get(), data, size) == ARCHIVE_OK &&
         ReadMember(a.get(), bytes);
}

}  // namespace lstchk
