/*
 * Puts the program's prefix on one-line messages and picks whether a copy is skipped, written
 * beside the screen or sent plainly to the standard error.
 */
#include "screen/standard_streams.h"

namespace lstchk {

namespace {

constexpr int kStandardError = 2;
constexpr char kProgramPrefix[] = "lstchk: ";

}  // namespace

void WriteErrorLine(const Text& line) {
  const Text bytes = kProgramPrefix + line + StreamLineEnd();
  WriteToStream(kStandardError, bytes.data(), bytes.size());
}

void ReportOnErrorStream(Screen& screen, const Text& line) {
  const bool errorIsTerminal = IsAttachedTerminal(screen.terminal, kStandardError);
  if (errorIsTerminal && OutputIsTerminal(screen)) return;
  // With `> log 2>&1` both descriptors reach one file, which would get the message twice.
  if (SameStreamFile(screen.outFd, kStandardError)) return;
  if (errorIsTerminal) {
    // Beside the screen, as a redirected standard output is shown there.
    WriteBesideScreen(screen, kStandardError, kProgramPrefix + line + "\r\n");
  } else {
    WriteErrorLine(line);
  }
}

}  // namespace lstchk
