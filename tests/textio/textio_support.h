// What the tests of the numbered files share: what an output holds on the
// disk, seen past the program.
#ifndef LSTCHK_TESTS_TEXTIO_TEXTIO_SUPPORT_H
#define LSTCHK_TESTS_TEXTIO_TEXTIO_SUPPORT_H

#include <string>

#include "support/disk_names.h"
#include "support/temp_dir.h"
#include "textio/files.h"

namespace lstchk::testing {

// What an output open under the number holds on the disk so far.
inline Text WrittenSoFar(const Files& files, int number, const std::string& path) {
  return WrittenSoFar(files.table[number].handle, path);
}

}  // namespace lstchk::testing

#endif
