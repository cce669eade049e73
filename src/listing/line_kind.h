// The kinds of listing lines and the columns of a file entry.
#ifndef LSTCHK_LISTING_LINE_KIND_H
#define LSTCHK_LISTING_LINE_KIND_H

#include <string_view>

#include "textio/text.h"

namespace lstchk {

// The columns of a file entry: the name in columns 1 to 12 (2 to 13 after
// an equals sign), the size ending in column 21, the rest from column 22.
constexpr size_t kEntryNameWidth = 12;
constexpr size_t kPlainSizeWidth = 9;
constexpr size_t kPrefixedSizeWidth = 8;
constexpr size_t kRestColumn = 22;
// The rest of an entry of at least 32 bytes.
constexpr size_t kShortestRest = 11;

enum class LineKind { FileEntry, DescriptionLine, HeaderLine, TopMarkerLine, PassLine };

struct EntryFields {
  bool equalsPrefix = false;
  Text nameField;  // 12 bytes as read
  // 9 bytes (8 for a prefixed entry), never parsed; when they are all
  // digits, with the digits that run on from column 22 (a size too wide
  // for the field, as BuildEntryLine writes it)
  Text sizeField;
  Text restField;   // the bytes after the size field to the end of the line
  Text lookupName;  // nameField less its trailing blanks and NULs
};

// The kind of a line of at least 32 bytes, by the first test that holds;
// for a FileEntry the fields are filled in.
LineKind ClassifyLine(std::string_view line, EntryFields& fields);

// The lookup name, as ClassifyLine would cut it, of the first file entry
// among the first few lines of `bytes` (lines ending in CR); empty when
// there is none. A guess for looking ahead: short lines are not told apart.
std::string_view UpcomingEntryName(std::string_view bytes);

}  // namespace lstchk

#endif
