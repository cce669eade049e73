/*
 * Refills a source's block one positioned read at a time, and keeps in the source why no more
 * bytes came.
 */
#include "textio/byte_source.h"

#include "host/error_numbers.h"

namespace lstchk {

OsError ByteSource::EndFailure() const { return failure.number != kNoError ? failure : PastEnd(); }

bool Fill(ByteSource& src) {
  ReadBlock& block = src.block;
  if (block.at < block.len) return true;
  if (src.failure.number != kNoError || src.ended) return false;
  if (!block.bytes) block.bytes = std::make_unique_for_overwrite<char[]>(kReadBlockBytes);
  // Steps past the block just used up; before the first read len is 0, so base keeps its starting
  // offset.
  block.base += static_cast<int64_t>(block.len);
  block.at = block.len = 0;
  const OsMoved read = src.os->readAt(src.handle, block.bytes.get(), kReadBlockBytes, block.base);
  if (read.error.number != kNoError) {
    src.failure = read.error;
    return false;
  }
  if (read.bytes == 0) {
    src.ended = true;
    return false;
  }
  block.len = static_cast<size_t>(read.bytes);
  return true;
}

}  // namespace lstchk
