// Wall-clock helpers for names that must sort by when they were made (moved-aside saves, shared pictures).
#pragma once

#include <string>

namespace vh {

// Local time as "YYYYmmdd-HHMMSS".
std::string LocalTimestamp();

} // namespace vh
