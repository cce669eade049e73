#include "run/command_line.h"
#include "run/program.h"
#include "textio/exit_actions.h"
#include "textio/line_buffer.h"

int main(int argc, char** argv) {
  // A closed standard output is a failed write like any other, not the end
  // of the run: the output files still get every line. The handlers are
  // there headless too: a signal must never cut a line in an output.
  lstchk::InstallExitHandlers();
  lstchk::SetExitAction(lstchk::kExitOutputs, lstchk::FlushLinesOnExit);
  lstchk::Run run;
  lstchk::RunProgram(run, lstchk::CommandTailFromArgs(argc, argv));
  return lstchk::EndProgram(run);
}
