#include "textio/byte_source.h"

#include "host/error_numbers.h"

namespace lstchk {

int ByteSource::EndStatus() const { return error != 0 ? error : kInputPastEnd; }

bool Fill(ByteSource& src) {
  ReadBlock& block = src.block;
  if (block.at < block.len) return true;
  if (src.error != 0 || src.ended) return false;
  if (!block.bytes) block.bytes = std::make_unique_for_overwrite<char[]>(kReadBlockBytes);
  block.base += static_cast<int64_t>(block.len);
  block.at = block.len = 0;
  OsError failed;
  const int64_t n =
      src.os->readAt(src.handle, block.bytes.get(), kReadBlockBytes, block.base, &failed);
  if (n < 0) {
    src.error = failed.number;
    src.code = failed.code;
    return false;
  }
  if (n == 0) {
    src.ended = true;
    return false;
  }
  block.len = static_cast<size_t>(n);
  return true;
}

}  // namespace lstchk
