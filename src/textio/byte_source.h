// The bytes of a file open for reading, from its kept position, for the
// length of one read operation. The buffer lives only for the call, so
// nothing read ahead survives it; the caller stores Position() back.
#ifndef LSTCHK_TEXTIO_BYTE_SOURCE_H
#define LSTCHK_TEXTIO_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lstchk {

constexpr unsigned char kCtrlZ = 26;
// Lines and items longer than this are cut, the rest of them skipped.
constexpr size_t kMaxLineBytes = size_t{16} << 20;

struct ByteSource {
  ByteSource(int fd, int64_t position) : fd(fd), base(position) {}
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  int fd;
  int64_t base;  // file offset of buf[0]
  size_t len = 0, at = 0;
  int error = 0;      // the error number of a failed read
  bool ended = false;  // no byte left
  int reads = 0;
  size_t cap = sizeof(first);
  char* buf = first;
  std::unique_ptr<char[]> grown;
  // Big enough that a listing line and the byte after it come in one read;
  // a longer line takes bigger reads after the first.
  char first[512];

  int64_t Position() const { return base + static_cast<int64_t>(at); }
  // Why no byte came: the read failure's number, or 62 for the end.
  int EndStatus() const;
};

// True when at least one unconsumed byte is in the buffer.
bool Fill(ByteSource& src);
// The next byte (0-255) without consuming it, or -1 when none is left.
inline int Peek(ByteSource& src) {
  return Fill(src) ? static_cast<unsigned char>(src.buf[src.at]) : -1;
}

}  // namespace lstchk

#endif
