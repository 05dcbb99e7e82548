#pragma once

#include <cstdint>

// How many telegrams of devices whose firmware version is not known yet may ask them for it. The
// first 1001 may, then 100 may not, then 21 may again, and so on, so that a plant full of devices
// without version data is not flooded with requests.
class VersionBudget {
  public:
    // Counts one telegram of a device without version data; true when it may ask.
    bool take();
    uint32_t counter() const { return m_counter; }

  private:
    uint32_t m_counter = 0;
};
