// The bytes of a file open for reading: the block kept after its position,
// read ahead with one read at its offset, which every read operation answers from until
// it needs a byte past the block's end. Another program's change to the
// file is therefore seen from the next block on.
#ifndef LSTCHK_TEXTIO_BYTE_SOURCE_H
#define LSTCHK_TEXTIO_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/os_files.h"

namespace lstchk {

constexpr unsigned char kCtrlZ = 26;
// Lines and items longer than this are cut, the rest of them skipped.
constexpr size_t kMaxLineBytes = size_t{16} << 20;
// The most one read takes, and so the most a file's block holds.
constexpr size_t kReadBlockBytes = size_t{64} << 10;

// What a file open for reading keeps between calls: its position and the
// bytes after it up to the end of the last block read.
struct ReadBlock {
  std::unique_ptr<char[]> bytes;  // kReadBlockBytes, made at the first read
  int64_t base = 0;               // the file offset of bytes[0]
  size_t len = 0;                 // bytes held
  size_t at = 0;                  // the first byte not consumed

  int64_t Position() const { return base + static_cast<int64_t>(at); }
};

// One read operation over a file's block. Why no byte came (the end, a
// failed read) holds only for the operation: the next one asks the file
// again, and so sees bytes added since.
struct ByteSource {
  OsHandle handle;
  ReadBlock& block;
  const OsCalls* os = &kHostCalls;  // the host calls it reads through
  OsError failure = {};             // of a failed read
  bool ended = false;               // no byte left
  bool cut = false;  // the text gathered reached kMaxLineBytes and bytes were dropped

  // Why no byte came: the read's failure, or PastEnd for the end.
  OsError EndFailure() const;
};

// The end of the data met before what was read ended (62).
inline OsError PastEnd() { return OsFailure(OsReason::kEndOfData, kInputPastEnd); }

// True when at least one unconsumed byte is in the block; reads the next
// block when none is.
bool Fill(ByteSource& src);
// The next byte (0-255) without consuming it, or -1 when none is left.
inline int Peek(ByteSource& src) {
  return Fill(src) ? static_cast<unsigned char>(src.block.bytes[src.block.at]) : -1;
}

}  // namespace lstchk

#endif
