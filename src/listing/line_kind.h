// The kinds of listing lines and the columns of a file entry.
#ifndef LSTCHK_LISTING_LINE_KIND_H
#define LSTCHK_LISTING_LINE_KIND_H

#include <string_view>

#include "textio/text.h"

namespace lstchk {

enum class LineKind { FileEntry, DescriptionLine, HeaderLine, TopMarkerLine, PassLine };

struct EntryFields {
  bool equalsPrefix = false;
  Text nameField;   // 12 bytes as read
  Text sizeField;   // 9 bytes (8 for a prefixed entry), never parsed
  Text restField;   // column 22 to the end of the line
  Text lookupName;  // nameField less its trailing blanks and NULs
};

// The kind of a line of at least 32 bytes, by the first test that holds;
// for a FileEntry the fields are filled in.
LineKind ClassifyLine(std::string_view line, EntryFields& fields);

}  // namespace lstchk

#endif
