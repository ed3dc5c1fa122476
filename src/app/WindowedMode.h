// The game in a window (play and screenshot modes), and the fallback to the headless loop when there is no
// display.
#pragma once

#include "app/CommandLine.h"

#include <functional>

namespace vh {

// Returns the process exit code. Without a display, play runs `headless` instead (a screenshot fails).
int RunWindowed(const CommandLine& cl, const std::function<int(const CommandLine&)>& headless);

} // namespace vh
