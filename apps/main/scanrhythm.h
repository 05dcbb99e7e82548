#pragma once

#include <chrono>

// How often the scanner threads look at the log while it has nothing for them.
inline constexpr std::chrono::milliseconds startSearchInterval{250}; // no starting point yet
inline constexpr std::chrono::milliseconds idlePollInterval{100};    // no new record
