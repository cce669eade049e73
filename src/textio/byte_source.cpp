#include "textio/byte_source.h"

#include <unistd.h>

#include <cerrno>

#include "textio/files.h"

namespace lstchk {

namespace {
constexpr size_t kMaxChunk = size_t{1} << 20;
}

int ByteSource::EndStatus() const { return error != 0 ? error : kInputPastEnd; }

bool Fill(ByteSource& src) {
  if (src.at < src.len) return true;
  if (src.error != 0 || src.ended) return false;
  src.base += static_cast<int64_t>(src.len);
  src.at = src.len = 0;
  // A line that does not fit is long: take bigger steps through it.
  if (src.reads++ > 0 && src.cap < kMaxChunk) {
    src.cap *= 4;
    if (src.cap > kMaxChunk) src.cap = kMaxChunk;
    src.grown = std::make_unique<char[]>(src.cap);
    src.buf = src.grown.get();
  }
  ssize_t n;
  do {
    n = pread(src.fd, src.buf, src.cap, src.base);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    src.error = ErrorNumberOf(errno);
    return false;
  }
  if (n == 0) {
    src.ended = true;
    return false;
  }
  src.len = static_cast<size_t>(n);
  return true;
}

}  // namespace lstchk
