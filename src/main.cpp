#include <csignal>

#include "run/command_line.h"
#include "run/program.h"

int main(int argc, char** argv) {
  // A closed standard output is a failed write like any other, not the end
  // of the run: the output files still get every line.
  std::signal(SIGPIPE, SIG_IGN);
  lstchk::Run run;
  lstchk::RunProgram(run, lstchk::CommandTailFromArgs(argc, argv));
  return lstchk::EndProgram(run);
}
