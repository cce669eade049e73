// Running lstchk from lstchk-replace: the one program it starts, by its
// path and without a shell, with the arguments as given.
#ifndef LSTCHK_REPLACE_LSTCHK_CHILD_H
#define LSTCHK_REPLACE_LSTCHK_CHILD_H

#include <string>
#include <vector>

namespace lstchk::replace {

struct LstchkOutcome {
  bool started = false;
  int status = 0;                        // its exit status, or 128+N after signal N
  std::vector<std::string> countsLines;  // its lines that begin "Entries checked: "
  bool outputFailed = false;             // its standard output could not all be passed on
  std::string why;                       // why it did not start
};

// Opens /dev/null for each of the standard streams that is closed.
void OpenClosedStandardStreams();

// The program to run: $LSTCHK when set, else the lstchk beside this
// program, else "lstchk" (looked up on the PATH).
std::string LstchkProgram();

// Runs the program with the arguments, its standard input /dev/null and
// its standard output passed on to ours line by line as it comes; its
// standard error is ours.
LstchkOutcome RunLstchk(const std::string& program, const std::vector<std::string>& args);

}  // namespace lstchk::replace

#endif
