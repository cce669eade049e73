#include "run/command_line.h"
#include "run/program.h"

int main(int argc, char** argv) {
  lstchk::Run run;
  lstchk::RunProgram(run, lstchk::CommandTailFromArgs(argc, argv));
  return lstchk::EndProgram(run);
}
