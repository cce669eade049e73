#include "host/exit_actions.h"
#include "run/arguments.h"
#include "run/command_line.h"
#include "run/program.h"
#include "screen/standard_streams.h"
#include "textio/line_buffer.h"

int main(int argc, char** argv) {
  // Before any file is opened: a file that took descriptor 1 would get the
  // summary written into it.
  lstchk::OpenClosedStandardStreams();
  // A closed standard output is a failed write like any other, not the end
  // of the run: the output files still get every line. The handlers are
  // there headless too: a signal must never cut a line in an output.
  lstchk::InstallExitHandlers();
  lstchk::SetExitAction(lstchk::kExitOutputs, lstchk::FlushLinesOnExit);
  // The words are names in code page 437, as the host hands them over; one
  // that cannot be a name ends the program before anything else.
  lstchk::Arguments arguments;
  if (!lstchk::TakeArguments(argc, argv, &arguments)) return lstchk::kExitNoScan;
  lstchk::Run run;
  lstchk::RunProgram(run, lstchk::ParseCommandLine(arguments.count(), arguments.argv.data()));
  return lstchk::EndProgram(run);
}
