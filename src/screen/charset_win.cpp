#include "screen/charset.h"

namespace lstchk {

// The console takes its glyphs as UTF-16 cells, whatever the locale; the
// answer only picks the glyphs of control-sequence frames.
bool UserLocaleIsUtf8() { return true; }

}  // namespace lstchk
