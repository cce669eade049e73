/*
 * Turns environment variables and the user's locale into the settings that AttachTerminal and
 * OpenScreen work from.
 */
#include "screen/terminal.h"

#include <cstdlib>
#include <cstring>

#include "screen/charset.h"

namespace lstchk {

// NO_COLOR is a convention of every host's terminals.
bool ColoursWanted() {
  const char* noColour = std::getenv("NO_COLOR");
  // Only an empty value counts as unset, so NO_COLOR=0 also turns colours off.
  return noColour == nullptr || noColour[0] == '\0';
}

TerminalEnvironment ReadTerminalEnvironment() {
  TerminalEnvironment env;
  const char* term = std::getenv("TERM");
  env.cursorTerm = term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
  env.colours = ColoursWanted();
  env.utf8 = UserLocaleIsUtf8();
  return env;
}

}  // namespace lstchk
