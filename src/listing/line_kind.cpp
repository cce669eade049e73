#include "listing/line_kind.h"

#include <algorithm>
#include <string_view>

namespace lstchk {

namespace {

// Copies columns first..first+count-1 (or what the line holds of them) into
// the field, reusing the field's storage.
void CutField(const Text& line, size_t first, size_t count, Text& field) {
  if (first - 1 >= line.size()) {
    field.clear();
    return;
  }
  field.assign(line, first - 1, count);
}

void CutEntry(const Text& line, EntryFields& fields) {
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

LineKind ClassifyLine(const Text& line, EntryFields& fields) {
  const char first = line.empty() ? '\0' : line[0];
  if (first == ' ') return LineKind::DescriptionLine;
  const std::string_view view(line);
  if (view.starts_with("\\FMS CH")) return LineKind::HeaderLine;
  if (first == '\\' && view.find("FMS TOP") != std::string_view::npos)
    return LineKind::TopMarkerLine;
  if (first == '\\' || first == '*') return LineKind::PassLine;
  CutEntry(line, fields);
  return LineKind::FileEntry;
}

void ShowCheckingBox(Screen& screen, int32_t entryNumber) {
  static const Text top = "\xDA" + Text(30, '\xC4') + "\xBF";
  static const Text middle = "\xB3" + Text(30, ' ') + "\xB3";
  static const Text bottom = "\xC0" + Text(30, '\xC4') + "\xD9";
  static const Text label = "Checking file number ";
  static const Text shortLabel = "Checking file ";
  WriteAt(screen, top, 10, 24, 12);
  WriteAt(screen, middle, 11, 24, 12);
  WriteAt(screen, bottom, 12, 24, 12);
  // The text keeps inside the box (columns 26 to 54) up to the largest
  // entry number: past five digits the full stops go one by one, and a
  // number too long even without them drops the word "number" instead.
  constexpr size_t kRoom = 29;
  Text number = IntToText(entryNumber);
  const Text& shown = label.size() + number.size() <= kRoom ? label : shortLabel;
  number.append(std::min<size_t>(3, kRoom - shown.size() - number.size()), '.');
  // The label and the number go in two stores so that the per-line text
  // stays short enough to need no allocation; the cells are the same.
  const int numberColumn = 26 + static_cast<int>(shown.size());
  WriteAt(screen, shown, 11, 26, 11);
  WriteAt(screen, number, 11, numberColumn, 11);
  PlaceCursor(screen, 11, numberColumn + static_cast<int>(number.size()));
}

}  // namespace lstchk
