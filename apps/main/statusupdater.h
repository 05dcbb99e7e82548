#pragma once

#include "apps/main/scannerlog.h"
#include "apps/main/versionbudget.h"
#include "apps/main/zonemarkers.h"
#include "shared/link/properties.h"
#include "shared/model/canmsg20.h"
#include "shared/model/statusfile.h"
#include "shared/model/zvdatetime.h"
#include "shared/model/zvstatus.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class SendQueue;

// What the status update asks of other parts of the main program.
struct StatusHooks {
    // Arms the zone (1) or device (2) error check of the e-mail notifications.
    std::function<void(int kind)> TriggerErrorMail;
    // A sample bottle was filled: device id, bottle number, time of the telegram.
    std::function<void(uint16_t id, uint16_t bottle, ZvDateTime time)> RecordSampleBottle;
};

// The device status update of the second scanner thread: copies what the plant's status
// telegrams say into the status records of the sending device, of the device a central control
// addressed or of the zone head, and asks devices without version data for their version.
// Records of zones without a serial port on this PC are not written (the zone marker and zone
// clear writes excepted). The status files are this object's own handles, so the reads of other
// threads never share a handle with it. One thread uses an instance.
class StatusUpdater {
  public:
    // Requests older than this (0.864 s) are not sent: a backlog must not flood the plant.
    static constexpr ZvDateTime maxRequestAge = 0.00001;

    // dbdir: the shared data folder. settings: the scanner's copy of the settings, which must
    // outlive the object. markers: the zone marker table of the program's run.
    StatusUpdater(const QString& dbdir, SendQueue& sendqueue, const properties& settings,
                  ZoneMarkers& markers, StatusHooks hooks);

    // One telegram. False when the command carries no status; the scanner then passes its
    // telegrams over for the rest of its run. A device whose records cannot be read is left
    // alone, and its command stays listed.
    bool UpdateDeviceStatus(const canmsg20& telegram);
    // Queues the version request to the device.
    void RequestDeviceInfo(uint16_t id);
    // Clears the marker in the device that held it in the device's zone and makes this device
    // the holder.
    void MoveZoneMarker(uint16_t id);
    // Clears bytes 7, 8 and 10 to 18 of the second status records of addresses 0 to 254 of zone.
    void ClearZoneDevices(uint8_t zone);

    uint32_t versioncounter() const { return m_budget.counter(); }
    uint64_t lostwrites() const { return m_lostWrites.total(); }
    uint64_t lostrequests() const { return m_lostRequests; }

  private:
    // The records in work and whether the final write is still allowed.
    struct Work {
        uint16_t id = 0;
        zvstatus s{};
        zvstatus2 s2{};
        bool mayWrite = true;
    };

    // Reads both records of id into w; false when either read fails.
    bool read(Work& w, uint16_t id);
    // Makes id the device in work; the final write is forbidden when its records do not read.
    bool reread(Work& w, uint16_t id);
    bool apply(Work& w, const canmsg20& t);
    void deviceReport(Work& w, const canmsg20& t);
    void zoneState(Work& w, const canmsg20& t);
    void parameterReport(Work& w, const canmsg20& t);
    void switchReport(Work& w, const canmsg20& t);
    void versionReply(Work& w, const canmsg20& t);
    void writeBack(const Work& w);
    bool hasPort(uint8_t zone) const;

    StatusFiles m_files;
    SendQueue& m_sendqueue;
    const properties& m_settings;
    ZoneMarkers& m_markers;
    StatusHooks m_hooks;
    std::array<uint8_t, 256> m_lastZoneState;
    std::array<uint8_t, 256> m_lastSummary{};
    std::array<uint8_t, 256> m_zoneErrorIndex{};
    VersionBudget m_budget;
    LossCount m_lostWrites{"Status records"};
    uint64_t m_lostRequests = 0;
};
