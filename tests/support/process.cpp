/*
 * Packs directory, arguments and input into a RunOptions with every other field at its default,
 * then runs that.
 */
#include "support/process.h"

namespace lstchk::testing {

ProcessResult RunLstchk(const std::string& directory, const std::vector<std::string>& arguments,
                        const std::string& input) {
  RunOptions options;
  options.directory = directory;
  options.arguments = arguments;
  options.input = input;
  return RunLstchk(options);
}

}  // namespace lstchk::testing
