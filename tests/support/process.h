// Runs the built lstchk binary as an operator would from a script: in a
// given directory, with the standard input and output as pipes and no
// controlling terminal.
#ifndef LSTCHK_TESTS_SUPPORT_PROCESS_H
#define LSTCHK_TESTS_SUPPORT_PROCESS_H

#include <string>
#include <vector>

namespace lstchk::testing {

struct ProcessResult {
  int exitStatus = -1;  // the exit code, or -1 when a signal ended it
  int signal = 0;       // the signal that ended it, or 0
  std::string out;      // everything written to the standard output
  std::string err;      // everything written to the standard error
};

// Runs LSTCHK_BINARY with the arguments in the directory, feeding the
// bytes to its standard input and then closing it. The child is put in a
// new session, so it has no controlling terminal.
ProcessResult RunLstchk(const std::string& directory,
                        const std::vector<std::string>& arguments,
                        const std::string& input = "");

}  // namespace lstchk::testing

#endif
