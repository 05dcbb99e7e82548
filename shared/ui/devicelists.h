#pragma once

#include "shared/model/zvdatetime.h"
#include "shared/model/zvstatus.h"

#include <QString>

#include <array>
#include <cstdint>

class TSetup;
class TransportAccess;

// The lists of the device state window's list page: the device's 32 job slots, or the newest
// transports it sent or received.
namespace devicelists {

inline constexpr int slotCount = 32;
inline constexpr int transportRows = 10;
// The scan back from the newest record looks at this many records before it at most.
inline constexpr int scanSteps = 2000;
inline constexpr uint32_t slotEmptyByte = 0xFF;

// A date-time as the window writes it: the system's short date and time.
QString datetimetext(ZvDateTime value);

// The job slots as shown: a slot with a valid time shows its destination and either its time
// (a job is waiting: it can be cancelled) or the empty text (hidden); a slot without one is
// hidden and keeps what it showed before.
class SlotList {
  public:
    struct Row {
        bool shown = false;
        bool active = false;
        QString destination;
        QString name;
        QString time;
    };

    void update(const zvstatus& status, const TSetup& setup);
    const Row& row(int slot) const { return m_rows[static_cast<size_t>(slot)]; }
    bool active(int slot) const {
        return slot >= 0 && slot < slotCount && m_rows[static_cast<size_t>(slot)].active;
    }

  private:
    std::array<Row, slotCount> m_rows{};
};

enum class TransportListMode : uint8_t { Sent, Received };

// The newest transports of a device, newest first. A refresh that finds no new transport of the
// device stops once it passes the newest record of the scan before; a damaged record ends the
// scan where it lies (counted, and reported in "zelva.devicestate").
class TransportScan {
  public:
    struct Row {
        QString number = QStringLiteral(" ");
        QString destination = QStringLiteral(" ");
        QString name = QStringLiteral(" ");
        QString time = QStringLiteral(" ");
    };

    // The next scan starts afresh from the newest record (the view was switched).
    void invalidate() { m_valid = false; }
    // Scans the history for device id. Returns how many records were examined.
    int scan(TransportAccess& history, uint16_t device, TransportListMode mode,
             const TSetup& setup);

    const Row& row(int n) const { return m_rows[static_cast<size_t>(n)]; }
    uint32_t oldest() const { return m_oldest; }
    uint32_t newest() const { return m_newest; }
    uint64_t damaged() const { return m_damaged; }

  private:
    std::array<Row, transportRows> m_rows{};
    bool m_valid = false;
    uint16_t m_device = 0;
    TransportListMode m_mode = TransportListMode::Sent;
    uint32_t m_oldest = 0;
    uint32_t m_newest = 0;
    uint64_t m_damaged = 0;
};

} // namespace devicelists
