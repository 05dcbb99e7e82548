#pragma once

#include <algorithm>

// The zones a handset can program and how its vertical track bar stands for them: position
// 255 - zone, so zone 254 sits at the top and zone 1 at the bottom.
namespace handsetzone {

inline constexpr int first = 1;
inline constexpr int last = 254;

// Any number from a file or a control becomes a zone the plant has, before it reaches the zone
// field, a telegram or the zone rules.
constexpr int clamp(int zone) { return std::clamp(zone, first, last); }

constexpr int trackbarposition(int zone) { return 255 - clamp(zone); }
constexpr int atposition(int position) { return clamp(255 - position); }

} // namespace handsetzone
