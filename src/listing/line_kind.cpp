#include "listing/line_kind.h"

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

void CutEntry(std::string_view line, EntryFields& fields) {
  fields.equalsPrefix = !line.empty() && line[0] == '=';
  if (fields.equalsPrefix) {
    CutField(line, 2, 12, fields.nameField);
    CutField(line, 14, 8, fields.sizeField);
  } else {
    CutField(line, 1, 12, fields.nameField);
    CutField(line, 13, 9, fields.sizeField);
  }
  CutField(line, 22, Text::npos, fields.restField);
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

}  // namespace lstchk
