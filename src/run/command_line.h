// The command tail and its three words: listing, new listing, trash file.
#ifndef LSTCHK_RUN_COMMAND_LINE_H
#define LSTCHK_RUN_COMMAND_LINE_H

#include <array>

#include "textio/text.h"

namespace lstchk {

// The arguments joined with single blanks, less leading blanks and tabs.
Text CommandTailFromArgs(int argc, const char* const* argv);

enum class Command { kCheck, kHelp, kVersion, kBadOption };

struct CommandLine {
  Command command = Command::kCheck;
  Text tail;       // kCheck: the names joined as CommandTailFromArgs joins them
  Text badOption;  // kBadOption: the word refused
};

// The options among the arguments, up to a "--" that ends them: the first
// of -h, --help, -V, --version or another word of the form --word decides.
// Without one, every other argument is a name, "-x" words included, and so
// is everything after the "--".
CommandLine ParseCommandLine(int argc, const char* const* argv);

struct CommandWords {
  Text first;   // the listing
  Text second;  // the new listing
  Text third;   // the trash file
};

// Every blank and every byte 255 is a separator of its own: the count of
// separators seen decides which word a byte joins; from 3 on it is dropped.
CommandWords SplitCommandTail(const Text& commandTail);

}  // namespace lstchk

#endif
