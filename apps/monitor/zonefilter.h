/*
 * Decides which zones pass: "All" overrides the single marks without changing them, so switching
 * it off brings the earlier selection back.
 */
#pragma once

#include <array>
#include <cstdint>

// The zone filter of the page: the checked zones 0 to 255 and the "All " switch.
class ZoneFilter {
  public:
    static constexpr int zoneCount = 256;

    bool passes(uint8_t zone) const { return m_all || m_checked[zone]; }
    bool checked(int zone) const { return zone >= 0 && zone < zoneCount && m_checked[zone]; }
    // A zone outside 0 to 255 is ignored here, and checked() reports it as unchecked.
    void setChecked(int zone, bool on) {
        if (zone >= 0 && zone < zoneCount)
            m_checked[static_cast<size_t>(zone)] = on;
    }
    bool anyChecked() const {
        for (bool on : m_checked)
            if (on)
                return true;
        return false;
    }
    bool all() const { return m_all; }
    void setAll(bool on) { m_all = on; }

  private:
    std::array<bool, zoneCount> m_checked{};
    bool m_all = false;
};
