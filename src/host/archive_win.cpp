// No archive library is built into the Windows program: files are listed
// without descriptions from archives.
#include "host/archive.h"

namespace lstchk {

bool ReadsArchives() { return false; }

bool ReadDescriptionMember(const std::string&, std::string*) { return false; }

bool DescriptionMemberOf(const void*, size_t, std::string*) { return false; }

}  // namespace lstchk
