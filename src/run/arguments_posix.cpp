// The arguments on POSIX: bytes, which are the program's names as they are.
#include "run/arguments.h"

namespace lstchk {

bool TakeArguments(int argc, char** argv, Arguments* out) {
  out->argv.assign(argv, argv + argc);
  return true;
}

}  // namespace lstchk
