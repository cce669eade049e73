// No archive library is built into the Windows program: files are listed
// without descriptions from archives.
#include "host/archive.h"

namespace lstchk {

bool ReadsArchives() { return false; }

ProbedFile ProbeFile(ProbedDirectory&, const std::string& hostPath, size_t) {
  ProbedFile probed;
  probed.st = OsStatPath(hostPath);
  return probed;
}

bool DescriptionMemberOf(const void*, size_t, std::string*) { return false; }

}  // namespace lstchk
