// FILE_ID.DIZ through libarchive: only the formats and filters that need
// no other program and name no file outside the archive (not mtree, whose
// entries point at files on the disk, nor the raw format, which takes any
// file for an archive), headers walked until the member, its data read
// into memory.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "host/archive.h"

namespace lstchk {

namespace {

constexpr size_t kBlock = 64 * 1024;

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

}  // namespace

bool ReadsArchives() { return true; }

bool ReadDescriptionMember(const std::string& hostPath, std::string* bytes) {
  // Never waits: the path was a regular file a moment ago, and whatever
  // stands there now is read only when it still is one.
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  bool found = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    ArchivePtr a = NewReader();
    found = a && archive_read_open_fd(a.get(), fd, kBlock) == ARCHIVE_OK &&
            ReadMember(a.get(), bytes);
  }
  close(fd);
  return found;
}

bool DescriptionMemberOf(const void* data, size_t size, std::string* bytes) {
  ArchivePtr a = NewReader();
  return a && archive_read_open_memory(a.get(), data, size) == ARCHIVE_OK &&
         ReadMember(a.get(), bytes);
}

}  // namespace lstchk
