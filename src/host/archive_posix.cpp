// FILE_ID.DIZ through libarchive: only the formats and filters that need
// no other program and name no file outside the archive (not mtree, whose
// entries point at files on the disk, nor the raw format, which takes any
// file for an archive), headers walked until the member, its data read
// into memory. The file's first bytes say which of the library's readers
// could take it, and only those are set up: a file of no such kind costs
// one read of 512 bytes, never the library's.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "host/archive.h"
#include "host/os_files.h"

namespace lstchk {

namespace {

constexpr size_t kBlock = 16 * 1024;  // what is read at a time; a format asks for more
// What is read to tell the kind: a tar header's whole first block.
constexpr size_t kHeadBytes = 512;
// No archive of a kind read here that holds a member named FILE_ID.DIZ is
// shorter: an ar archive's signature and member header alone take 68
// bytes, and a compressed stream's frame (18 bytes for gzip, more for the
// others) is wrapped around a tar or cpio header that holds that name.
constexpr int64_t kShortestArchive = 32;
// Where an ISO 9660 image's first volume descriptor says "CD001".
constexpr off_t kVolumeAt = 32769;

// The readers a file's first bytes call for, one bit each.
enum Readers : unsigned {
  kZip = 1U << 0,
  kSevenZip = 1U << 1,
  kRar = 1U << 2,
  kCab = 1U << 3,
  kLha = 1U << 4,
  kTar = 1U << 5,
  kCpio = 1U << 6,
  kIso = 1U << 7,
  kAr = 1U << 8,
  kXar = 1U << 9,
  kFilters = 1U << 10,  // a compressed stream: every filter, and every format inside
  kAllFormats = kFilters - 1,
  // A program file may carry an archive after it (a self-extracting one).
  kAfterProgram = kZip | kSevenZip | kRar | kCab | kLha,
};

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// The filters whose library is built into the archive library; one
// without it would run another program, and is left out.
void SupportFilters(archive* r) {
  if (archive_zlib_version() != nullptr) archive_read_support_filter_gzip(r);
  if (archive_bzlib_version() != nullptr) archive_read_support_filter_bzip2(r);
  if (archive_liblzma_version() != nullptr) {
    archive_read_support_filter_xz(r);
    archive_read_support_filter_lzma(r);
    archive_read_support_filter_lzip(r);
  }
  if (archive_libzstd_version() != nullptr) archive_read_support_filter_zstd(r);
  if (archive_liblz4_version() != nullptr) archive_read_support_filter_lz4(r);
  archive_read_support_filter_compress(r);  // the library's own
}

ArchivePtr NewReader(unsigned readers) {
  ArchivePtr a(archive_read_new());
  if (!a) return a;
  archive* r = a.get();
  if (readers & kFilters) {
    SupportFilters(r);
    readers |= kAllFormats;
  }
  if (readers & kZip) archive_read_support_format_zip(r);
  if (readers & kSevenZip) archive_read_support_format_7zip(r);
  if (readers & kRar) {
    archive_read_support_format_rar(r);
    archive_read_support_format_rar5(r);
  }
  if (readers & kLha) archive_read_support_format_lha(r);
  if (readers & kCab) archive_read_support_format_cab(r);
  if (readers & kTar) archive_read_support_format_tar(r);
  if (readers & kCpio) archive_read_support_format_cpio(r);
  if (readers & kIso) archive_read_support_format_iso9660(r);
  if (readers & kAr) archive_read_support_format_ar(r);
  if (readers & kXar) archive_read_support_format_xar(r);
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
// sum of the 512 bytes with the checksum field taken as blanks (as
// unsigned bytes, or as signed ones, as some old programs wrote it),
// written in octal in that field.
bool IsTarHeader(const unsigned char* h, size_t n) {
  if (n < 512) return false;
  // The field first: most files fail there, before the sum.
  unsigned stored = 0;
  size_t i = 148;
  while (i < 156 && h[i] == ' ') ++i;
  if (i == 156 || h[i] < '0' || h[i] > '7') return false;
  for (; i < 156 && h[i] >= '0' && h[i] <= '7'; ++i) stored = stored * 8 + (h[i] - '0');
  unsigned sum = 0;
  int signedSum = 0;
  for (i = 0; i < 512; ++i) {
    const unsigned char c = (i >= 148 && i < 156) ? ' ' : h[i];
    sum += c;
    signedSum += static_cast<signed char>(c);
  }
  return stored == sum || static_cast<int>(stored) == signedSum;
}

// The header of a raw LZMA stream as the library takes one: the
// properties byte, and a dictionary size of a power of two from 4 KiB to
// 128 MiB or of whole MiB from 3 to 63 MiB.
bool IsLzmaHeader(const unsigned char* h, size_t n) {
  if (n < 14 || h[0] > (4 * 5 + 4) * 9 + 8) return false;
  const uint32_t dictionary = h[1] | (h[2] << 8) | (h[3] << 16) | (uint32_t{h[4]} << 24);
  const bool power = dictionary >= (1U << 12) && dictionary <= (1U << 27) &&
                     (dictionary & (dictionary - 1)) == 0;
  const bool wholeMiB = dictionary >= 0x300000 && dictionary <= 0x3F00000 &&
                        (dictionary & 0xFFFFF) == 0;
  return power || wholeMiB;
}

// LHA: "-lh?-" or "-lz?-" after the header's size and checksum bytes.
bool IsLhaHeader(const unsigned char* h, size_t n) {
  return n >= 7 && h[2] == '-' && h[3] == 'l' && (h[4] == 'h' || h[4] == 'z') && h[6] == '-';
}

struct Magic {
  size_t at;
  const char* bytes;
  size_t size;
  unsigned readers;
};

// The signatures the library's readers look for at the start.
constexpr Magic kMagic[] = {
    {0, "PK\x03\x04", 4, kZip},  // a member
    {0, "PK\x05\x06", 4, kZip},  // the end of an empty one
    {0, "PK\x07\x08", 4, kZip},  // the marker of a spanned one
    {0, "PK00", 4, kZip},        // the same, from older programs
    {0, "7z\xbc\xaf\x27\x1c", 6, kSevenZip},
    {0, "Rar!\x1a\x07", 6, kRar},  // RAR 4 and 5
    {0, "MSCF", 4, kCab},
    {0, "070707", 6, kCpio},  // odc
    {0, "070701", 6, kCpio},  // newc
    {0, "070702", 6, kCpio},  // newc with a checksum
    {0, "070727", 6, kCpio},  // afio's large one
    {0, "\xc7\x71", 2, kCpio},
    {0, "\x71\xc7", 2, kCpio},
    {0, "!<arch>\n", 8, kAr},
    {0, "xar!", 4, kXar},
    {257, "ustar", 5, kTar},
    {0, "MZ", 2, kAfterProgram},
    {0, "\x7f\x45LF", 4, kAfterProgram},
    {0, "\x1f\x8b", 2, kFilters},  // gzip
    {0, "BZh", 3, kFilters},
    {0, "\xfd\x37zXZ\x00", 6, kFilters},  // xz
    {0, "LZIP", 4, kFilters},
    {0, "\x28\xb5\x2f\xfd", 4, kFilters},  // zstd
    {0, "\x04\x22\x4d\x18", 4, kFilters},  // lz4
    {0, "\x02\x21\x4c\x18", 4, kFilters},  // lz4, its older frame
    {0, "\x1f\x9d", 2, kFilters},          // compress
};

// The readers that could take bytes beginning so; `volume` is what stands
// at an ISO 9660 image's first volume descriptor ("CD001"), or nullptr.
unsigned ReadersOf(const unsigned char* h, size_t n, const unsigned char* volume) {
  unsigned readers = 0;
  for (const Magic& m : kMagic)
    if (n >= m.at + m.size && std::memcmp(h + m.at, m.bytes, m.size) == 0) readers |= m.readers;
  // A zstd or lz4 stream may begin with a frame to be skipped.
  if (n >= 4 && (h[0] & 0xf0) == 0x50 && h[1] == 0x2a && h[2] == 0x4d && h[3] == 0x18)
    readers |= kFilters;
  if (IsLzmaHeader(h, n)) readers |= kFilters;
  if (IsLhaHeader(h, n)) readers |= kLha;
  if ((readers & kTar) == 0 && IsTarHeader(h, n)) readers |= kTar;
  if (volume != nullptr && std::memcmp(volume, "CD001", 5) == 0) readers |= kIso;
  return readers;
}

// The readers for the open file of that size, from its first bytes (and
// an ISO 9660 image's volume descriptor, looked at only in a file of
// whole 2048-byte sectors, as every image is).
unsigned ReadersOfFile(int fd, int64_t size) {
  if (size < kShortestArchive) return 0;
  unsigned char head[kHeadBytes];
  const ssize_t n = pread(fd, head, sizeof head, 0);
  if (n <= 0) return 0;
  unsigned char volume[5];
  const bool image = size >= kVolumeAt + 5 && size % 2048 == 0 &&
                     pread(fd, volume, sizeof volume, kVolumeAt) == 5;
  return ReadersOf(head, static_cast<size_t>(n), image ? volume : nullptr);
}

}  // namespace

bool ReadsArchives() { return true; }

namespace {

// The file opened for reading, by its name in the held directory where
// that is the one it is in.
int OpenToProbe(ProbedDirectory& held, const std::string& hostPath, size_t nameLength) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  const std::string_view dir = std::string_view(hostPath).substr(0, hostPath.size() - nameLength);
  if (dir != held.path) {
    if (held.handle != kNoHandle) OsCloseDirectory(held.handle);
    held.path.assign(dir);
    held.handle = dir.empty() ? kNoHandle : OsOpenDirectory(held.path).handle;
  }
  if (held.handle == kNoHandle) return open(hostPath.c_str(), flags);
  return openat(static_cast<int>(held.handle), hostPath.c_str() + dir.size(), flags);
}

}  // namespace

ProbedFile ProbeFile(ProbedDirectory& held, const std::string& hostPath, size_t nameLength) {
  ProbedFile probed;
  // Never waits: whatever stands at the path now is read only when it is
  // a regular file, and one that cannot be opened is still measured.
  const int fd = OpenToProbe(held, hostPath, nameLength);
  if (fd < 0) {
    probed.st = OsStatPath(hostPath);
    return probed;
  }
  probed.st = OsStatOpen(fd);
  const unsigned readers = probed.st.kind == EntryKind::kFile ? ReadersOfFile(fd, probed.st.size)
                                                              : 0;
  if (readers != 0) {
    ArchivePtr a = NewReader(readers);
    probed.described = a && archive_read_open_fd(a.get(), fd, kBlock) == ARCHIVE_OK &&
                       ReadMember(a.get(), &probed.description);
  }
  close(fd);
  return probed;
}

bool DescriptionMemberOf(const void* data, size_t size, std::string* bytes) {
  const auto* h = static_cast<const unsigned char*>(data);
  const bool image = size >= kVolumeAt + 5 && size % 2048 == 0;
  const unsigned readers =
      static_cast<int64_t>(size) < kShortestArchive
          ? 0
          : ReadersOf(h, std::min(size, kHeadBytes), image ? h + kVolumeAt : nullptr);
  if (readers == 0) return false;
  ArchivePtr a = NewReader(readers);
  return a && archive_read_open_memory(a.get(), data, size) == ARCHIVE_OK &&
         ReadMember(a.get(), bytes);
}

}  // namespace lstchk
