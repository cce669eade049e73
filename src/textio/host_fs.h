// DOS names on the host file system: both separators, a drive letter as the
// one tree, components matched case-insensitively (the exact match first),
// wildcards in the last component, regular files only. Directory listings
// are cached by name so that a lookup costs no system call in the common
// case; sizes are never cached.
#ifndef LSTCHK_TEXTIO_HOST_FS_H
#define LSTCHK_TEXTIO_HOST_FS_H

#include <memory>
#include <string>

namespace lstchk {

struct DirCache;  // host_fs.cpp

struct HostFs {
  HostFs();
  ~HostFs();
  HostFs(HostFs&&) noexcept;
  HostFs& operator=(HostFs&&) noexcept;
  std::unique_ptr<DirCache> cache;
};

// The error number for a host errno, by the table of the platform notes.
int ErrorNumberOf(int err);

}  // namespace lstchk

#endif
