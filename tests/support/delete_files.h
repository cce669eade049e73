// Clearing files by DOS names and wildcards, as the tests tidy a board:
// through the host's deletion of one file by its identity, so that the
// directory cache sees each deletion at once.
#ifndef LSTCHK_TESTS_SUPPORT_DELETE_FILES_H
#define LSTCHK_TESTS_SUPPORT_DELETE_FILES_H

#include <string_view>

#include "host/host_fs.h"
#include "host/os_files.h"

namespace lstchk::testing {

// Deletes the regular files (after links) that a name or a pattern in its
// last component matches, in the order their directory lists them; 76
// when the directory part names no directory, 53 when no file matches, 75
// at a read-only one (deletion stops there). A match that is gone by its
// turn (a link to a file deleted before it) is no match any more.
OsError DeleteFiles(HostFs& fs, std::string_view name);

}  // namespace lstchk::testing

#endif
