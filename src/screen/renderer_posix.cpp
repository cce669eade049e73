#include "screen/renderer.h"

namespace lstchk {

// A POSIX terminal is drawn on with control sequences.
void RenderFrame(Screen& screen) { RenderVtFrame(screen); }

}  // namespace lstchk
