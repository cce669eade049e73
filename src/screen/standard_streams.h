// The standard streams as the host hands them over: closed ones made safe
// at start, the bytes of a redirected input or output, and the standard
// error for the one-line reasons a script or a log reads. Defined by the
// host's file (standard_streams_posix.cpp) but the error lines
// (standard_streams.cpp).
#ifndef LSTCHK_SCREEN_STANDARD_STREAMS_H
#define LSTCHK_SCREEN_STANDARD_STREAMS_H

#include <cstddef>

#include "screen/screen.h"
#include "textio/text.h"

namespace lstchk {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file the program opens later can take one of them.
void OpenClosedStandardStreams();

// Writes every byte to the stream, going on after an interruption; a
// failed write passes silently.
void WriteToStream(int fd, const char* data, size_t size);

// A byte of a redirected input: the byte (0 to 255), kNoByteWaiting when
// wait is false and none has come yet, or kStreamEnded at its end (or a
// read error). With wait set it waits for the byte.
constexpr int kNoByteWaiting = -1;
constexpr int kStreamEnded = -2;
int ReadStreamByte(int fd, bool wait);
// "lstchk: " + the line + LF on the standard error, whatever it is.
void WriteErrorLine(const Text& line);
// The same, but only when the standard error is not the attached terminal,
// which shows the message on the screen already.
void ReportOnErrorStream(const Screen& screen, const Text& line);

}  // namespace lstchk

#endif
