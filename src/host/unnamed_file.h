// A file written whole before it takes its name: made without a name in
// the directory it is to stand in, so that a program killed while writing
// it leaves nothing behind, then linked and put in place in one step.
// Where the host makes no such file (Windows, a file system without the
// support), the callers write under a temporary name instead. Defined in
// host_unnamed.cpp and, the host's part, unnamed_file_posix.cpp /
// unnamed_file_win.cpp.
#ifndef LSTCHK_HOST_UNNAMED_FILE_H
#define LSTCHK_HOST_UNNAMED_FILE_H

#include <string>
#include <string_view>

#include "host/host_fs.h"
#include "host/os_files.h"

namespace lstchk {

// A new regular file without a name in the directory of `name` (a DOS
// name), open for writing; a failure when the host makes none there, or
// when something other than a regular file bears the name.
OsOutput HostCreateUnnamed(HostFs& fs, std::string_view name);
// Gives the file open under the handle (made by HostCreateUnnamed, all
// its bytes written) the name, in the place of the regular file that bears
// it (matched case-insensitively) if any: a missing name is linked to it
// directly; an existing file is replaced in one step by way of a
// temporary link beside it (TemporaryName), which only a failure of that
// step, or a kill in the instant between the two calls, can leave.
OsError HostPutInPlace(HostFs& fs, OsHandle handle, std::string_view name);

// The temporary names beside a file, tried in turn while one is taken: the
// name with ".lstchk-new" after it, then with a digit after that too, up
// to kTemporaryTries of them (attempt 0 to kTemporaryTries - 1).
constexpr int kTemporaryTries = 10;
std::string TemporaryName(std::string_view name, int attempt);

// The host's part: an unnamed file in the directory at the host path
// ("" for the working directory), and a name linked to an open file.
OsOpened OsCreateUnnamed(const std::string& directory);
OsError OsLinkOpen(OsHandle handle, const std::string& path);

}  // namespace lstchk

#endif
