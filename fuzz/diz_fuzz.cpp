// The FILE_ID.DIZ reader over arbitrary bytes taken as an archive (random
// and mutated archives of every kind the library reads), and the lines
// made of what it gives: at most ten, none with a control byte or a
// trailing blank, none empty at either end, from at most 64 KiB.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "host/archive.h"
#include "run/unlisted.h"

using lstchk::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string member;
  const bool found = lstchk::DescriptionMemberOf(data, size, &member);
  Check(member.size() <= lstchk::kMaxDescriptionBytes, "at most 64 KiB of the member is read");
  // The bytes themselves as a FILE_ID.DIZ too, so that the line rules meet
  // every kind of text.
  const std::string bytes = found ? member : std::string(reinterpret_cast<const char*>(data), size);
  const std::vector<lstchk::Text> lines = lstchk::DescriptionLines(bytes);
  Check(lines.size() <= 10, "at most ten description lines");
  for (size_t i = 0; i < lines.size(); ++i) {
    const lstchk::Text& line = lines[i];
    Check((i != 0 && i + 1 != lines.size()) || !line.empty(), "no empty line at either end");
    Check(line.empty() || line.back() != ' ', "no trailing blank");
    for (unsigned char c : line) Check(c >= 32 && c != 127, "no control byte");
  }
  return 0;
}
