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

// The host's line end for a standard stream that is not the terminal: LF
// on POSIX, CR LF on Windows. The output files keep CR LF everywhere.
const char* StreamLineEnd();

// Writes every byte to the stream, going on after an interruption. Gives
// 0 when all went out, else the host's code of the failure (for
// OsErrorText).
int WriteToStream(int fd, const char* data, size_t size);

// Whether the two descriptors lead to one file: the same device and inode
// (the same file on Windows); false when either cannot be asked.
bool SameStreamFile(int fd, int other);

// A byte of a redirected input: the byte (0 to 255), kNoByteWaiting when
// wait is false and none has come yet, or kStreamEnded at its end (or a
// read error). With wait set it waits for the byte.
constexpr int kNoByteWaiting = -1;
constexpr int kStreamEnded = -2;
int ReadStreamByte(int fd, bool wait);
// How a terminal shows the bytes 128 to 255 of a line written to it as a
// stream: as the characters of its code page (a Windows console), as the
// UTF-8 they may spell (a terminal of a UTF-8 locale), or not at all (any
// other terminal, where some of them act as controls).
enum class HighBytes { kKept, kUtf8, kEscaped };
// The host's answer for a terminal whose locale is, or is not, UTF-8.
HighBytes TerminalHighBytes(bool utf8);
// Whether the descriptor is a terminal (a console on Windows), which would
// act on a control byte written to it.
bool StreamIsTerminal(int fd);
// The line as a terminal can show it without acting on any byte of it, as
// the screen shows every byte as a glyph: a control byte (0 to 31, 127) as
// ^X (^[ for Esc, ^? for 127), and each byte 128 to 255 that the terminal
// would not show as part of a printable character as \xHH.
Text ShownOnTerminal(const Text& line, HighBytes high);

// "lstchk: " + the line + the stream's line end on the standard error,
// whatever it is; on a terminal the line as ShownOnTerminal gives it.
void WriteErrorLine(const Text& line);
// The copy of a message shown through the standard output, as a "lstchk: "
// line on the standard error, for scripts and logs; none when the standard
// error is the standard output's file or both are the terminal, which
// show the message already. A standard error that is the terminal on its
// own gets the line at the terminal's cursor, after the screen's changes,
// as ShownOnTerminal gives it; none when the terminal takes no more bytes.
void ReportOnErrorStream(Screen& screen, const Text& line);

}  // namespace lstchk

#endif
