// ClassifyLine over arbitrary lines of at least 32 bytes (shorter inputs
// are filled out with points, as the main loop never hands on a shorter
// line). The kind must follow the first test that holds, and the fields of
// a file entry must be the columns of the line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "listing/line_kind.h"

namespace {

using lstchk::LineKind;
using lstchk::fuzz::Check;

LineKind ExpectedKind(const std::string& line) {
  if (line[0] == ' ') return LineKind::DescriptionLine;
  if (line.compare(0, 7, "\\FMS CH") == 0) return LineKind::HeaderLine;
  if (line[0] == '\\' && line.find("FMS TOP") != std::string::npos) return LineKind::TopMarkerLine;
  if (line[0] == '\\' || line[0] == '*') return LineKind::PassLine;
  return LineKind::FileEntry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  if (line.size() < 32) line.resize(32, '.');

  lstchk::EntryFields fields;
  LineKind kind = lstchk::ClassifyLine(line, fields);
  Check(kind == ExpectedKind(line), "the first test that holds decides the kind");
  if (kind != LineKind::FileEntry) return 0;

  const bool prefixed = line[0] == '=';
  Check(fields.equalsPrefix == prefixed, "an equals sign in column 1 makes a prefixed entry");
  Check(fields.nameField == line.substr(prefixed ? 1 : 0, 12), "the name field is 12 columns");
  // Digits running on from a field of digits are a wide size's, as long
  // as the rest keeps 11 bytes.
  const std::string field = line.substr(prefixed ? 13 : 12, prefixed ? 8 : 9);
  size_t restAt = 21;
  if (field.find_first_not_of("0123456789") == std::string::npos)
    while (line.size() - restAt > 11 && line[restAt] >= '0' && line[restAt] <= '9') ++restAt;
  Check(fields.sizeField == field + line.substr(21, restAt - 21),
        "the size field ends in column 21 or runs on in digits");
  Check(fields.restField == line.substr(restAt), "the rest follows the size field");
  Check(fields.restField.size() >= 11, "the rest of a 32-byte line is kept");

  std::string lookup = fields.nameField;
  while (!lookup.empty() && (lookup.back() == ' ' || lookup.back() == '\0')) lookup.pop_back();
  Check(fields.lookupName == lookup, "the lookup name loses only trailing blanks and NULs");
  return 0;
}
