#pragma once

#include "apps/main/displaymirror.h"
#include "apps/main/logfollower.h"
#include "apps/main/statusupdater.h"
#include "apps/main/zonemarkers.h"
#include "shared/link/properties.h"
#include "shared/model/canmsg20.h"
#include "shared/model/resultcodes.h"
#include "shared/model/zvcan.h"

#include <array>
#include <functional>

class TZVFE;

// The work of the second scanner thread (CANscan2): follows the newest records of the message
// log and hands each to the status update and to the display mirror. It owns its log reader, its
// copy of the settings and its tables. One thread uses an instance.
class DeviceScanner {
  public:
    // settings: the copy taken for this scanner. markers: the zone marker table of the
    // program's run. beep: what the display's beep telegram asks for.
    DeviceScanner(TZVFE& link, properties settings, ZoneMarkers& markers, StatusHooks hooks,
                  std::function<void()> beep);
    DeviceScanner(const DeviceScanner&) = delete;
    DeviceScanner& operator=(const DeviceScanner&) = delete;

    // Stands on the last record of the log, so that only telegrams arriving from now on are
    // handled. False while the log has no readable last record; the caller asks again later.
    bool findstart();
    // Stands on the record at offset of the log file of time, so that the records after it are
    // handled next. False when it cannot be read.
    bool startafter(uint32_t offset, ZvDateTime time);

    // Takes the next record of the log and handles it. Done when a record was taken; otherwise
    // the reader's answer, and the caller waits before the next poll.
    ZvResult scanone();

    StatusUpdater& status() { return m_status; }
    DisplayMirror& display() { return m_display; }
    void shutdown();

  private:
    // Per command: whether the status update and the display mirror still look at it.
    struct Listed {
        bool status = true;
        bool display = true;
    };

    TZVCAN m_can;
    LogFollower m_follower{m_can};
    const properties m_settings;
    StatusUpdater m_status;
    DisplayMirror m_display;
    std::array<Listed, 256> m_listed{};
};
