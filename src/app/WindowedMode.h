// The game in a window (play and screenshot modes), and the fallback to the headless loop when there is no
// display.
#pragma once

#include "app/CommandLine.h"

namespace vh {

// Returns the process exit code.
int RunWindowed(const CommandLine& cl);
int RunHeadless(const CommandLine& cl);

} // namespace vh
