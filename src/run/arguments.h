// The command line's words as the program reads every name: as code page
// 437 bytes. A POSIX host hands the arguments over as bytes, taken as they
// are; Windows hands over the wide command line, which the system splits
// and each word of which is converted, and there "/?" and "-?" ask for the
// usage as -h does.
#ifndef LSTCHK_RUN_ARGUMENTS_H
#define LSTCHK_RUN_ARGUMENTS_H

#include <vector>

#include "textio/text.h"

namespace lstchk {

struct Arguments {
  std::vector<Text> words;        // the converted words, where the host converts
  std::vector<const char*> argv;  // every argument, the program's name first
  int count() const { return static_cast<int>(argv.size()); }
};

// The arguments for ParseCommandLine, from main's. False, with the reason
// on the standard error, when a word cannot be a name of the program: on
// Windows one that holds a character code page 437 has no byte for.
bool TakeArguments(int argc, char** argv, Arguments* out);

}  // namespace lstchk

#endif
