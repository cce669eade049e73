// A file being written that must not outlive a signal ending the program
// half way through it: a half-written settings file would make the next
// run fail. The exit action of kExitSettingsFile deletes it.
#ifndef LSTCHK_HOST_PARTIAL_FILE_H
#define LSTCHK_HOST_PARTIAL_FILE_H

#include <string>

#include "host/host_fs.h"

namespace lstchk {

// Until ForgetPartialFile, a signal that ends the program (the break
// included) deletes the file at the host path, provided it is still the
// file of that identity. A path too long to keep, or an identity that is
// not a regular file, sets nothing.
void DeleteOnExit(const std::string& hostPath, const FileIdentity& identity);
// The file is left alone from now on.
void ForgetPartialFile();

}  // namespace lstchk

#endif
