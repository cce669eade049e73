// The lines of one output file on their way to the kernel: gathered in a
// block of 64 KiB and written when the next line would not fit, when the
// file is flushed or closed, and by the exit actions when a signal ends the
// program. The file never receives part of a gathered line that the main
// flow was still appending, and never a byte twice. After a write to it
// fails it receives nothing more, so that it ends in the lines it had.
//
// How the signal handler stays right: the main flow publishes `committed`
// only after a whole line is in the block, and marks `written` after its
// writes return, before it leaves the flight. While it is inside one
// write the handler cannot know from the return value how much of it
// landed: for a regular file it asks the file offset. Anything else (a
// pipe, a FIFO, a terminal) cannot be asked, so there the main flow makes
// its writes non-blocking with the signals held (OsWriteCounted), counting
// each write's bytes before a handler can run; a handler then meets it only
// while it waits for room, when the count is exact.
#ifndef LSTCHK_TEXTIO_LINE_BUFFER_H
#define LSTCHK_TEXTIO_LINE_BUFFER_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/os_files.h"

namespace lstchk {

constexpr size_t kLineBufferBytes = size_t{64} << 10;

// A write the main flow is inside of: up to two pieces, the file offset
// they start at and, for a file that is no regular file, how many of their
// bytes have landed.
struct Flight {
  std::atomic<const char*> first{nullptr};
  std::atomic<size_t> firstLen{0};
  std::atomic<const char*> second{nullptr};
  std::atomic<size_t> secondLen{0};
  std::atomic<int64_t> offset{0};
  std::atomic<size_t> landed{0};
};

struct LineBuffer {
  // Registers the buffer with the exit actions; the destructor takes it
  // out again (it writes nothing).
  LineBuffer(OsHandle handle, bool regularFile, const OsCalls* os = &kHostCalls);
  ~LineBuffer();
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  const OsHandle handle;
  const bool regularFile;   // its offset tells how much of a write landed
  const OsCalls* const os;  // the host calls its writes go through
  std::unique_ptr<char[]> bytes;
  std::atomic<size_t> committed{0};  // bytes of whole lines in the block
  std::atomic<size_t> written{0};    // of those, the ones handed to the kernel
  std::atomic<bool> inFlight{false};
  std::atomic<bool> failed{false};  // a write failed: nothing more goes to the file
  Flight flight;
  int64_t offset = 0;  // what the main flow's writes put in the file so far
  OsError failure;     // the write that failed: its number and the host's code
};

// Whether a line of that size still fits in the block beside the lines
// gathered: when it does not, AppendLine writes the block first.
bool LineFits(const LineBuffer& buffer, size_t size);

// Gathers the text and CR LF. A line that does not fit first sends the
// block; one longer than the block then goes out by itself. No failure,
// or that of the first write that failed (61 when one stored less than it
// was given and the next stored nothing), as `failure` keeps it; once one
// failed the line is dropped and that failure given again.
OsError AppendLine(LineBuffer& buffer, const char* text, size_t size);
// Hands every gathered byte to the kernel. No failure, or that of the
// write that failed; the bytes it could not write are dropped either way.
OsError FlushLines(LineBuffer& buffer);
// The exit action: writes what every registered buffer holds and has not
// written yet. Async-signal-safe: OsWriteOnExit and OsPositionOnExit only,
// no allocation, no lock.
void FlushLinesOnExit();

}  // namespace lstchk

#endif
