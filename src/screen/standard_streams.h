// The standard streams as the host hands them over: closed ones made safe
// at start, and the standard error for the one-line reasons a script or a
// log reads.
#ifndef LSTCHK_SCREEN_STANDARD_STREAMS_H
#define LSTCHK_SCREEN_STANDARD_STREAMS_H

#include "screen/screen.h"
#include "textio/text.h"

namespace lstchk {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file the program opens later can take one of them.
void OpenClosedStandardStreams();
// "lstchk: " + the line + LF on the standard error, whatever it is.
void WriteErrorLine(const Text& line);
// The same, but only when the standard error is not the attached terminal,
// which shows the message on the screen already.
void ReportOnErrorStream(const Screen& screen, const Text& line);

}  // namespace lstchk

#endif
