/*
 * Turns the arguments of lstchk-replace into a ReplaceOptions, or into a one-line fault.
 * ParseReplaceOptions goes through the words once: an option is handed to Option, which stores its
 * value at once, while names are only collected. When every option was accepted, the names are
 * counted, checked for their spelling and stored. The first fault ends the parse, so options read
 * before it may already be set.
 */
#include "replace/replace_options.h"

#include <charconv>

namespace lstchk::replace {

const char kReplaceUsage[] =
    "usage: lstchk-replace [--max-drop=N|P%|all] [--keep=K] [--wait=S] [--] LISTING NEW-LISTING "
    "[TRASH-FILE]";

const char kReplaceHelp[] =
    "Usage: lstchk-replace [--max-drop=N|P%|all] [--keep=K] [--wait=S] [--]\n"
    "                      LISTING NEW-LISTING [TRASH-FILE]\n"
    "\n"
    "Checks LISTING with lstchk, in the board's folder (the one holding LSTCHK.CNF),\n"
    "and puts NEW-LISTING in its place only when lstchk ends with status 0, no more\n"
    "entries than --max-drop allows went to TRASH-FILE (by default NOTFOUND.TXT),\n"
    "and LISTING is still the file lstchk read. Anything else leaves LISTING as it\n"
    "is and says why on the standard error.\n"
    "\n"
    "  --max-drop=N     replace only when at most N entries were not found\n"
    "  --max-drop=P%    ... at most P percent of the entries checked (default 5%)\n"
    "  --max-drop=all   ... however many were not found\n"
    "  --keep=K         keep the K newest generations of the old listing and of the\n"
    "                   trash file (LISTING.YYYY-MM-DD, -2, -3 for a day's later\n"
    "                   runs; TRASH-FILE.YYYY-MM-DD beside it); default 7\n"
    "  --wait=S         wait at most S seconds for another run on the board to end\n"
    "                   (default 60)\n"
    "  --help           show this text\n"
    "\n"
    "LISTING.old is a link to the newest generation. LSTCHK names the program to\n"
    "run; by default the lstchk beside this one, else the one on the PATH.\n"
    "\n"
    "Exit status: lstchk's own when it is not 0 (nothing replaced); 0 replaced;\n"
    "2 refused before or after the check (a name, a link, a failed step);\n"
    "3 more entries not found than --max-drop allows; 4 LISTING changed while it\n"
    "was checked; 5 another run holds the board's lock; 6 replaced, but an older\n"
    "generation or LISTING.old could not be seen to.\n"
    "\n"
    "See lstchk-replace(1).\n";

namespace {

// A whole number from `low` to `high`, or false.
bool Number(const std::string& text, int low, int high, int* value) {
  // from_chars skips no blanks and takes no plus sign, and the end test refuses trailing
  // characters: "7x" stops at the x, while "+7" and a number too big for an int give an error.
  // *value is written only on success, so a refused text leaves it as it was.
  int n = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || n < low ||
      n > high)
    return false;
  *value = n;
  return true;
}

// Takes one option into *options. The result is read from *fault itself, so it must come in empty,
// or a good option counts as refused.
bool Option(const std::string& arg, ReplaceOptions* options, std::string* fault) {
  // Without a "=", find gives npos and adding 1 wraps to 0, so value is the whole word; only
  // branches that matched a prefix ending in "=" use it.
  const auto value = arg.substr(arg.find('=') + 1);
  if (arg == "--help") {
    options->help = true;
  } else if (arg.rfind("--max-drop=", 0) == 0) {
    auto limit = ParseDropLimit(value);
    if (!limit) *fault = arg + ": give a number of entries, a percentage (5%) or all";
    if (limit) options->maxDrop = *limit;
  } else if (arg.rfind("--keep=", 0) == 0) {
    if (!Number(value, 1, 100000, &options->keep))
      *fault = arg + ": give the number of generations to keep, 1 or more";
  } else if (arg.rfind("--wait=", 0) == 0) {
    if (!Number(value, 0, 86400, &options->waitSeconds))
      *fault = arg + ": give the seconds to wait, from 0 to 86400";
  } else {
    *fault = arg + ": unknown option (a name that begins with - goes after --)";
  }
  return fault->empty();
}

}  // namespace

bool ParseReplaceOptions(const std::vector<std::string>& args, ReplaceOptions* options,
                         std::string* fault) {
  std::vector<std::string> names;
  bool optionsEnd = false;
  for (const std::string& arg : args) {
    // A lone "-" is a name, and so is a second "--", since the first one ended the options.
    if (!optionsEnd && arg == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
      if (!Option(arg, options, fault)) return false;
    } else {
      names.push_back(arg);
    }
  }
  // Tested after the whole loop: a bad option after --help is still a fault, but missing or
  // surplus names are not.
  if (options->help) return true;
  if (names.size() < 2 || names.size() > 3) {
    *fault = names.size() < 2 ? "give the listing and the new listing" : "too many names";
    return false;
  }
  for (const std::string& name : names) {
    if (name.empty() || name.find('\\') != std::string::npos ||
        (name.size() > 1 && name[1] == ':')) {
      *fault = name + ": give the name as the host spells it, with / and no drive";
      return false;
    }
  }
  options->listing = names[0];
  options->newListing = names[1];
  // With two names the trash file keeps its default from ReplaceOptions.
  if (names.size() == 3) options->trash = names[2];
  return true;
}

}  // namespace lstchk::replace
