// No archive library is built into the Windows program: files are listed
// without descriptions from archives.
#include "host/archive.h"

namespace lstchk {

bool ReadsArchives() { return false; }

ProbedFile ProbeFile(const std::string& hostPath) {
  ProbedFile probed;
  probed.st = OsStatPath(hostPath);
  return probed;
}

bool DescriptionMemberOf(const void*, size_t, std::string*) { return false; }

}  // namespace lstchk
