#include "textio/line_buffer.h"

#include <cstring>

#include "host/error_numbers.h"

namespace lstchk {

namespace {

static_assert(std::atomic<size_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<int64_t>::is_always_lock_free &&
                  std::atomic<const char*>::is_always_lock_free,
              "the exit actions read these from a signal handler");

constexpr auto kRelaxed = std::memory_order_relaxed;

// The output files the exit actions reach. The one mutable global of the
// writer: a signal handler has no other way to them.
constexpr int kMaxLineBuffers = 64;
std::atomic<LineBuffer*> registered[kMaxLineBuffers];

constexpr char kLineEnd[2] = {'\r', '\n'};

// Everything before this is complete in memory for a handler that runs
// after it.
void Publish() { std::atomic_signal_fence(std::memory_order_release); }
void Observe() { std::atomic_signal_fence(std::memory_order_acquire); }

// --- The main flow ---------------------------------------------------------

void TakeOff(LineBuffer& buffer, const OsPiece* parts, int count) {
  Flight& flight = buffer.flight;
  flight.first.store(parts[0].bytes, kRelaxed);
  flight.firstLen.store(parts[0].size, kRelaxed);
  flight.second.store(count > 1 ? parts[1].bytes : nullptr, kRelaxed);
  flight.secondLen.store(count > 1 ? parts[1].size : 0, kRelaxed);
  flight.offset.store(buffer.offset, kRelaxed);
  flight.landed.store(0, kRelaxed);
  Publish();
  buffer.inFlight.store(true, kRelaxed);
  Publish();
}

// Drops the n bytes written from the front of the pieces.
void Advance(OsPiece*& parts, int& count, size_t n) {
  while (count > 0 && n >= parts->size) {
    n -= parts->size;
    ++parts;
    --count;
  }
  if (count > 0) {
    parts->bytes += n;
    parts->size -= n;
  }
}

// Writes the pieces whole, offering again what a short write left, and
// counts what landed in the flight. A handler asks a regular file's offset
// how much of a write landed; for anything else it reads the count, which
// OsWriteCounted keeps exact for it.
OsError WriteWhole(LineBuffer& buffer, OsPiece* parts, int count) {
  std::atomic<size_t>& landed = buffer.flight.landed;
  while (count > 0) {
    const OsMoved moved = buffer.regularFile
                              ? buffer.os->write(buffer.handle, parts, count)
                              : buffer.os->writeCounted(buffer.handle, parts, count, &landed);
    if (moved.error.number != kNoError) return moved.error;
    // A write that stores nothing after a short one is a full disk.
    if (moved.bytes == 0) return OsFailure(OsReason::kNoSpace, kDiskFull);
    if (buffer.regularFile) landed.fetch_add(static_cast<size_t>(moved.bytes), kRelaxed);
    Advance(parts, count, static_cast<size_t>(moved.bytes));
  }
  return OsError{};
}

// Where the bytes that landed of the pieces hold their last CR LF: the end
// of the last whole line among them, 0 for none. No line the writer is
// given holds a CR (a CR ends a line where the lines come from), so every
// CR LF here is a line end.
size_t EndOfWholeLines(const OsPiece* parts, int count, size_t landed) {
  size_t start = 0;
  size_t end = 0;
  char previous = 0;
  for (int i = 0; i < count && start < landed; ++i) {
    const size_t size = parts[i].size < landed - start ? parts[i].size : landed - start;
    for (size_t at = 0; at < size; ++at) {
      const char c = parts[i].bytes[at];
      if (c == '\n' && previous == '\r') end = start + at + 1;
      previous = c;
    }
    start += size;
  }
  return end;
}

// A write that stored part of what it was given leaves a torn line at the
// end of a regular file; it is cut back to the whole lines before it, so
// the file stays a clean prefix of whole lines. A pipe cannot take back.
void DropTornLine(LineBuffer& buffer, const OsPiece* parts, int count, size_t landed) {
  if (!buffer.regularFile || landed == 0) return;
  const size_t whole = EndOfWholeLines(parts, count, landed);
  if (whole == landed) return;
  const int64_t start = buffer.offset - static_cast<int64_t>(landed);
  if (buffer.os->truncate(buffer.handle, start + static_cast<int64_t>(whole)).number == 0)
    buffer.offset = start + static_cast<int64_t>(whole);
}

// Writes the pieces whole. The bytes written are counted (in `written` too
// when they come from the block) and a failure is marked before the flight
// ends, so a handler never sends them again, nor anything after a failure.
OsError WriteInFlight(LineBuffer& buffer, OsPiece* parts, int count, bool fromBlock) {
  const OsPiece given[2] = {parts[0], count > 1 ? parts[1] : OsPiece{nullptr, 0}};
  TakeOff(buffer, parts, count);
  const OsError failed = WriteWhole(buffer, parts, count);
  Publish();
  const size_t landed = buffer.flight.landed.load(kRelaxed);
  buffer.offset += static_cast<int64_t>(landed);
  if (fromBlock) buffer.written.fetch_add(landed, kRelaxed);
  if (failed.number != kNoError) {
    buffer.failure = failed;
    buffer.failed.store(true, kRelaxed);
    // Marked first: a handler that comes now writes nothing more to it.
    Publish();
    DropTornLine(buffer, given, count, landed);
  }
  Publish();
  buffer.inFlight.store(false, kRelaxed);
  Publish();
  return failed;
}

// --- The exit action -------------------------------------------------------

// The rest of the write the main flow was inside of, from what of it
// landed already: the file offset tells for a regular file, the count kept
// by OsWriteCounted for anything else.
void FinishFlight(const LineBuffer& buffer) {
  const Flight& flight = buffer.flight;
  const size_t counted = flight.landed.load(kRelaxed);
  int64_t landed = static_cast<int64_t>(counted);
  if (buffer.regularFile) {
    const int64_t now = OsPositionOnExit(buffer.handle);
    if (now < 0) return;
    landed = now - flight.offset.load(kRelaxed);
  } else if (counted == kLandedUnknown) {
    return;
  }
  const char* first = flight.first.load(kRelaxed);
  const char* second = flight.second.load(kRelaxed);
  size_t firstLen = flight.firstLen.load(kRelaxed);
  size_t secondLen = flight.secondLen.load(kRelaxed);
  if (landed < 0 || static_cast<uint64_t>(landed) > firstLen + secondLen) return;
  auto skip = static_cast<size_t>(landed);
  const size_t fromFirst = skip < firstLen ? skip : firstLen;
  first += fromFirst;
  firstLen -= fromFirst;
  skip -= fromFirst;
  OsWriteOnExit(buffer.handle, first, firstLen);
  OsWriteOnExit(buffer.handle, second + skip, secondLen - skip);
}

void FlushOnExit(LineBuffer& buffer) {
  Observe();
  if (buffer.failed.load(kRelaxed)) {
    // Nothing after a failed write: the file keeps the lines it had.
  } else if (buffer.inFlight.load(kRelaxed)) {
    Observe();
    FinishFlight(buffer);
  } else {
    const size_t written = buffer.written.load(kRelaxed);
    const size_t committed = buffer.committed.load(kRelaxed);
    Observe();
    if (written < committed)
      OsWriteOnExit(buffer.handle, buffer.bytes.get() + written, committed - written);
  }
  // Nothing is left for a second call.
  buffer.inFlight.store(false, kRelaxed);
  buffer.written.store(buffer.committed.load(kRelaxed), kRelaxed);
}

}  // namespace

LineBuffer::LineBuffer(OsHandle handle, bool regularFile, const OsCalls* os)
    : handle(handle), regularFile(regularFile), os(os),
      bytes(std::make_unique_for_overwrite<char[]>(kLineBufferBytes)) {
  Publish();
  for (std::atomic<LineBuffer*>& slot : registered) {
    if (slot.load(kRelaxed) == nullptr) {
      slot.store(this, kRelaxed);
      break;
    }
  }
  Publish();
}

LineBuffer::~LineBuffer() {
  for (std::atomic<LineBuffer*>& slot : registered) {
    if (slot.load(kRelaxed) == this) slot.store(nullptr, kRelaxed);
  }
  Publish();
}

bool LineFits(const LineBuffer& buffer, size_t size) {
  return size + sizeof kLineEnd <= kLineBufferBytes - buffer.committed.load(kRelaxed);
}

OsError AppendLine(LineBuffer& buffer, const char* text, size_t size) {
  if (buffer.failed.load(kRelaxed)) return buffer.failure;
  size_t committed = buffer.committed.load(kRelaxed);
  if (!LineFits(buffer, size)) {
    const OsError error = FlushLines(buffer);
    if (error.number != kNoError) return error;
    committed = 0;
  }
  if (size + sizeof kLineEnd > kLineBufferBytes) {
    OsPiece parts[2] = {{text, size}, {kLineEnd, sizeof kLineEnd}};
    return WriteInFlight(buffer, parts, 2, false);
  }
  char* end = buffer.bytes.get() + committed;
  if (size > 0) std::memcpy(end, text, size);
  std::memcpy(end + size, kLineEnd, sizeof kLineEnd);
  Publish();
  buffer.committed.store(committed + size + sizeof kLineEnd, kRelaxed);
  Publish();
  return OsError{};
}

OsError FlushLines(LineBuffer& buffer) {
  const size_t written = buffer.written.load(kRelaxed);
  const size_t committed = buffer.committed.load(kRelaxed);
  OsError error;
  if (written < committed && !buffer.failed.load(kRelaxed)) {
    OsPiece part{buffer.bytes.get() + written, committed - written};
    error = WriteInFlight(buffer, &part, 1, true);
  }
  // `committed` first: a handler between the two stores sees nothing to
  // write, never the whole block again.
  buffer.committed.store(0, kRelaxed);
  Publish();
  buffer.written.store(0, kRelaxed);
  Publish();
  return error;
}

void FlushLinesOnExit() {
  for (std::atomic<LineBuffer*>& slot : registered) {
    LineBuffer* buffer = slot.load(kRelaxed);
    Observe();
    if (buffer != nullptr) FlushOnExit(*buffer);
  }
}

}  // namespace lstchk
