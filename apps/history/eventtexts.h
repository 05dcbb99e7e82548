#pragma once

#include "shared/model/event20.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The text of one plant event in the detail panel. Line-state events print only changes, so the
// last state of each zone is kept between calls.
class EventTexts {
  public:
    // Nothing when the event gives no line; the time of day and "->" go in front with withTime.
    // first starts the zone's line state afresh.
    std::optional<QString> makelongdetails(const event20& e, bool withTime, bool first);

  private:
    static constexpr int32_t unknownState = 255;
    std::array<int32_t, 256> m_lineState{};
};
