/*
 * Scans the status files for zones and devices in error and gathers the lines of one mail per
 * check. A check lists the errors it finds, old ones included, but newlyReported is set only for
 * one whose flag was still clear. The flags last from one check to the next and are cleared once
 * the zone or device reads as free of error; a record that cannot be read leaves its flag as it
 * was.
 */
#include "apps/main/messengerchecks.h"

#include "apps/main/messengertexts.h"
#include "shared/link/zvsetup.h"
#include "shared/model/statusfile.h"

#include <vector>

namespace {

constexpr int firstZone = 1;
constexpr int lastZone = 255;
constexpr int zoneHead = 254;
constexpr int firstAddress = 1;
constexpr int lastCheckedAddress = 246;
constexpr uint8_t zoneErrorState = 3;
constexpr uint8_t errorBit = 0x80;
constexpr uint8_t errorLevel = 2;

// Both records of a device, when both can be read and the device has reported since the reset.
bool readDevice(StatusFiles& files, uint16_t id, zvstatus& status, zvstatus2& status2) {
    // The id set beforehand tells the read which record is wanted.
    status = zvstatus{};
    status.id = id;
    status2 = zvstatus2{};
    status2.id = id;
    return files.readstatus(status) == ZvResult::Done &&
           files.readstatus2(status2) == ZvResult::Done && status.written != 0;
}

ErrorCheckResult started(const QString& subject) {
    return ErrorCheckResult{subject, {subject, QString(), QString()}, std::nullopt};
}

} // namespace

// The flags are indexed directly, by zone up to 255 and by any 16-bit device id.
ErrorChecks::ErrorChecks() : m_zones(lastZone + 1, false), m_devices(65536, false) {}

ErrorCheckResult ErrorChecks::zoneCheck(StatusFiles& files, const QString& errormailtxt) {
    ErrorCheckResult result = started(messengertexts::zoneErrorSubject(errormailtxt));
    for (int zone = firstZone; zone <= lastZone; ++zone) {
        zvstatus status;
        zvstatus2 status2;
        // The zone is the high byte of the id: zone 2 gives 2 * 256 + 254 = 766.
        if (!readDevice(files, uint16_t(zone * 256 + zoneHead), status, status2))
            continue;
        if (status.zonestate != zoneErrorState) {
            // Clearing the flag lets a later error of this zone count as new again.
            m_zones[zone] = false;
            continue;
        }
        // The last new zone wins: with 3 and 7 both new, the result names 7, while the lines hold
        // both.
        if (!m_zones[zone])
            result.newlyReported = uint16_t(zone);
        m_zones[zone] = true;
        result.lines << messengertexts::zoneErrorLine(zone, status2);
    }
    return result;
}

ErrorCheckResult ErrorChecks::deviceCheck(StatusFiles& files, const TSetup& setup,
                                          const QString& errormailtxt) {
    ErrorCheckResult result = started(messengertexts::deviceErrorSubject(errormailtxt));
    constexpr size_t addresses = lastCheckedAddress - firstAddress + 1;
    std::vector<zvstatus> statuses(addresses);
    std::vector<zvstatus2> statuses2(addresses);
    for (int zone = firstZone; zone <= lastZone; ++zone) {
        const auto first = uint16_t(zone * 256 + firstAddress);
        // One read fetches a zone's 246 addresses, for zone 2 from id 513 on. When either run
        // fails, the whole zone is passed over.
        if (files.status().readRun(first, std::span(statuses)) != ZvResult::Done ||
            files.status2().readRun(first, std::span(statuses2)) != ZvResult::Done)
            continue;
        for (size_t i = 0; i < addresses; ++i) {
            const zvstatus& status = statuses[i];
            if (!StatusFile<zvstatus>::holds(first, statuses, i) ||
                !StatusFile<zvstatus2>::holds(first, statuses2, i) || status.written == 0)
                continue;
            const auto id = uint16_t(first + i);
            // Byte 6 of the record is the device's error level.
            if ((status.status & errorBit) == 0 && status.pollcount < errorLevel) {
                // Being free of error takes both: the error bit off and a pollcount below 2. A
                // pollcount of 2 counts as an error even with the bit off.
                m_devices[id] = false;
                continue;
            }
            // A device that the setup does not know is still reported, with a record made from its
            // id.
            zvdevice device;
            if (!setup.getdevice(id, device))
                device = messengertexts::unknownDevice(id);
            result.lines << messengertexts::deviceContactLines(device, setup);
            if (!m_devices[id])
                result.newlyReported = id;
            m_devices[id] = true;
            // The empty line sets this device apart from the next one in the mail.
            result.lines << messengertexts::deviceErrorLine(device, status) << QString();
        }
    }
    return result;
}
