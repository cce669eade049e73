// The command tail and its three words: listing, new listing, trash file.
#ifndef LSTCHK_RUN_COMMAND_LINE_H
#define LSTCHK_RUN_COMMAND_LINE_H

#include <array>

#include "textio/text.h"

namespace lstchk {

// The arguments joined with single blanks, less leading blanks and tabs.
Text CommandTailFromArgs(int argc, const char* const* argv);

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
