#include "listing/line_kind.h"

#include <algorithm>
#include <string_view>

namespace lstchk {

namespace {

// Copies columns first..first+count-1 (or what the line holds of them) into
// the field, reusing the field's storage.
void CutField(std::string_view line, size_t first, size_t count, Text& field) {
  if (first - 1 >= line.size()) {
    field.clear();
    return;
  }
  field.assign(line, first - 1, count);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A size field full of digits may run on past column 21: a size too wide
// for its field is written that way, and its digits must not be taken for
// the rest (the next rewrite would keep them there, and the line would
// gain a digit every night). The rest keeps at least the bytes a line of
// 32 gives it, so that a rewritten line is never a short line.
size_t WideSizeDigits(std::string_view line, const Text& sizeField) {
  if (!std::all_of(sizeField.begin(), sizeField.end(), IsDigit)) return 0;
  size_t end = kRestColumn - 1;
  while (end < line.size() && line.size() - end > kShortestRest && IsDigit(line[end])) ++end;
  return end - (kRestColumn - 1);
}

void CutEntry(std::string_view line, EntryFields& fields) {
  fields.equalsPrefix = !line.empty() && line[0] == '=';
  const size_t nameColumn = fields.equalsPrefix ? 2 : 1;
  const size_t sizeColumn = nameColumn + kEntryNameWidth;
  CutField(line, nameColumn, kEntryNameWidth, fields.nameField);
  CutField(line, sizeColumn, kRestColumn - sizeColumn, fields.sizeField);
  const size_t wide = WideSizeDigits(line, fields.sizeField);
  if (wide > 0) fields.sizeField.append(line, kRestColumn - 1, wide);
  CutField(line, kRestColumn + wide, Text::npos, fields.restField);
  fields.lookupName = fields.nameField;
  while (!fields.lookupName.empty() &&
         (fields.lookupName.back() == ' ' || fields.lookupName.back() == '\0'))
    fields.lookupName.pop_back();
}

}  // namespace

LineKind ClassifyLine(std::string_view line, EntryFields& fields) {
  const char first = line.empty() ? '\0' : line[0];
  if (first == ' ') return LineKind::DescriptionLine;
  const std::string_view view = line;
  if (view.starts_with("\\FMS CH")) return LineKind::HeaderLine;
  if (first == '\\' && view.find("FMS TOP") != std::string_view::npos)
    return LineKind::TopMarkerLine;
  if (first == '\\' || first == '*') return LineKind::PassLine;
  CutEntry(line, fields);
  return LineKind::FileEntry;
}

std::string_view UpcomingEntryName(std::string_view bytes) {
  constexpr int kLinesAhead = 4;
  for (int line = 0; line < kLinesAhead && !bytes.empty(); ++line) {
    const char first = bytes[0];
    if (first != ' ' && first != '\\' && first != '*') {
      std::string_view name = bytes.substr(first == '=' ? 1 : 0, kEntryNameWidth);
      name = name.substr(0, name.find('\r'));
      while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
      return name;
    }
    const size_t end = bytes.find('\r');
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
    if (!bytes.empty() && bytes[0] == '\n') bytes.remove_prefix(1);
  }
  return {};
}

}  // namespace lstchk
