#include "screen/terminal.h"

#include <cstdlib>

namespace lstchk {

// NO_COLOR is a convention of every host's terminals.
bool ColoursWanted() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour == nullptr || noColour[0] == '\0';
}

}  // namespace lstchk
