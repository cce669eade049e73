// The command line of lstchk-replace:
//   lstchk-replace [--max-drop=N|P%|all] [--keep=K] [--wait=S] [--]
//                  LISTING NEW-LISTING [TRASH-FILE]
#ifndef LSTCHK_REPLACE_REPLACE_OPTIONS_H
#define LSTCHK_REPLACE_REPLACE_OPTIONS_H

#include <string>
#include <vector>

#include "replace/drop_limit.h"

namespace lstchk::replace {

struct ReplaceOptions {
  std::string listing;
  std::string newListing;
  std::string trash = "NOTFOUND.TXT";
  DropLimit maxDrop;
  int keep = 7;          // generations of the listing (and of the trash) kept
  int waitSeconds = 60;  // for the board's lock, when another run holds it
  bool help = false;
};

// The options of the arguments (those after the program's name); on a
// fault, the message for the standard error (the usage line after it).
bool ParseReplaceOptions(const std::vector<std::string>& args, ReplaceOptions* options,
                         std::string* fault);

// The usage line, and the whole --help text.
extern const char kReplaceUsage[];
extern const char kReplaceHelp[];

}  // namespace lstchk::replace

#endif
