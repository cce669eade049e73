#include "host/partial_file.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "host/exit_actions.h"

namespace lstchk {

namespace {

// What the exit action needs, prepared beforehand: a signal handler can
// reach no other state, and may neither allocate nor build a path.
struct PartialFile {
  char path[PATH_MAX] = {};
  dev_t device = 0;
  ino_t inode = 0;
};
PartialFile partial;

// Async-signal-safe: stat and unlink only. Another file put under the name
// since is not the program's to delete.
void DeletePartial() {
  struct stat st;
  if (stat(partial.path, &st) == 0 && st.st_dev == partial.device && st.st_ino == partial.inode)
    unlink(partial.path);
}

}  // namespace

void DeleteOnExit(const std::string& hostPath, const FileIdentity& identity) {
  ForgetPartialFile();
  if (!identity.known || !identity.regular || hostPath.empty() ||
      hostPath.size() >= sizeof partial.path || hostPath.find('\0') != std::string::npos)
    return;
  std::memcpy(partial.path, hostPath.data(), hostPath.size());
  partial.path[hostPath.size()] = '\0';
  partial.device = static_cast<dev_t>(identity.device);
  partial.inode = static_cast<ino_t>(identity.inode);
  SetExitAction(kExitSettingsFile, DeletePartial);
}

void ForgetPartialFile() { SetExitAction(kExitSettingsFile, nullptr); }

}  // namespace lstchk
