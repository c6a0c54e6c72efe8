#pragma once
// Tab buttons of the menu pages: the tab of the shown page rests down.
#include "gui/button.h"

namespace qorvex {

// DownState := Down, and the button takes that state's colour at once (no fade).
void SetTabDown(TDGL_Framework_Button& Tab, bool Down);

}  // namespace qorvex
