// The command-line words: listing, new listing, trash file, each one
// argument as the system hands it over.
#ifndef LSTCHK_RUN_COMMAND_LINE_H
#define LSTCHK_RUN_COMMAND_LINE_H

#include <array>

#include "textio/text.h"

namespace lstchk {

constexpr int kMaxCommandWords = 3;

struct CommandWords {
  Text first;   // the listing
  Text second;  // the new listing
  Text third;   // the trash file
};

// kLint: the listing's faults, read alone. kMisused: an option that cannot
// be taken as given (badOption says why).
enum class Command { kCheck, kLint, kHelp, kVersion, kBadOption, kExtraWord, kMisused };

struct CommandLine {
  Command command = Command::kCheck;
  int wordCount = 0;      // kCheck: the names given, 0 to 3
  CommandWords words;     // kCheck: the names, in order; those not given are empty
  Text badOption;         // kBadOption, kExtraWord: the word refused; kMisused: why
  bool unlisted = false;  // kCheck: --unlisted FILE was given
  Text unlistedPath;      // its FILE, as given
};

// The options among the arguments, up to a "--" that ends them: the first
// of -h, --help, -V, --version, another word of the form --word, or a
// fourth name decides. Without one, every other argument is a name, "-x"
// words included, and so is everything after the "--". Each name is one
// argument as it is, blanks, byte 255 and emptiness included. --lint takes
// at most one name and no --unlisted; --unlisted takes the next argument
// (or what follows "--unlisted=") as its file, which is no name.
CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace lstchk

#endif
