/*
 * Turns plant telegrams into changes of the stored status records, two per device.
 * UpdateDeviceStatus() loads the sender's pair into a Work, apply() changes it according to the
 * command, and writeBack() stores it unless a handler has cleared mayWrite or the zone has no
 * port. Commands that concern the receiver or the zone head swap the loaded pair with reread()
 * before changing it. Between telegrams the object remembers zone states, summaries and error
 * numbers, and m_markers names the device that holds each zone's marker. MoveZoneMarker() and
 * ClearZoneDevices() write other records to the files at once, ahead of the Work.
 */
#include "apps/main/statusupdater.h"

#include "shared/link/sendqueue.h"
#include "shared/model/deviceid.h"
#include "shared/model/zvclock.h"

#include <cstring>
#include <optional>

namespace {

constexpr int errorEntries = 32;
// An error-list number of 254 stands for the last entry.
constexpr uint8_t lastEntryAlias = 254;
constexpr uint8_t lastEntry = 31;
constexpr uint8_t unknownZoneState = 255;
// Zone states in which no transport runs.
constexpr uint8_t zoneStopped = 5;
constexpr uint8_t zoneIdle = 9;
// Addresses of plant devices that are asked for their version.
constexpr uint8_t firstDeviceAddress = 1;
constexpr uint8_t lastDeviceAddress = 247;

enum ZoneErrorMail : int { zoneErrorMail = 1, deviceErrorMail = 2 };

// The error-list entry a telegram names, or nothing when it names none.
std::optional<int> errorEntry(uint8_t k) {
    // 0 to 31 stand for themselves and 254 gives 31; 32 to 253 and 255 give nothing, so a result
    // is always below errorEntries.
    if (k == lastEntryAlias)
        return lastEntry;
    if (k > lastEntry)
        return std::nullopt;
    return k;
}

// Adds the gone mask and keeps the other bits, so the entry still tells which error it was.
void markEntry(zvstatus& s, int k) { s.errors[k] |= statusErrorGoneMask; }

void markAllEntries(zvstatus& s) {
    for (int k = 0; k < errorEntries; ++k)
        markEntry(s, k);
}

// The bytes a zone's change to state 5 clears in every second status record of the zone.
void clearZoneBytes(zvstatus2& s2) {
    s2.cmd5mark = 0;
    s2.cmd20mark = 0;
    std::memset(s2.switchvalues, 0, sizeof s2.switchvalues);
    s2.activeswitch = 0;
}

// word(0x12, 0x34) gives 0x1234.
uint16_t word(uint8_t high, uint8_t low) { return static_cast<uint16_t>(high << 8 | low); }

} // namespace

StatusUpdater::StatusUpdater(const QString& dbdir, SendQueue& sendqueue, const properties& settings,
                             ZoneMarkers& markers, StatusHooks hooks)
    : m_files(dbdir), m_sendqueue(sendqueue), m_settings(settings), m_markers(markers),
      m_hooks(std::move(hooks)) {
    // 255 is neither the stopped nor the idle state, so a first report of state 5 counts as a
    // change and clears the zone.
    m_lastZoneState.fill(unknownZoneState);
}

bool StatusUpdater::hasPort(uint8_t zone) const { return m_settings.com[zone] != noComPort; }

// Both records start blank with only their id set, which is how the file calls learn which record
// is meant. After a failure the Work may hold blank data and must not be stored.
bool StatusUpdater::read(Work& w, uint16_t id) {
    w.id = id;
    w.s = zvstatus{};
    w.s.id = id;
    w.s2 = zvstatus2{};
    w.s2.id = id;
    return m_files.readstatus(w.s) == ZvResult::Done && m_files.readstatus2(w.s2) == ZvResult::Done;
}

// Drops the pair loaded before, including changes made to it. A failed read blocks the write, so
// callers may ignore the result and go on filling a blank record.
bool StatusUpdater::reread(Work& w, uint16_t id) {
    if (read(w, id))
        return true;
    w.mayWrite = false;
    return false;
}

// False means that apply() does not know the command; a record that cannot be read still gives
// true.
bool StatusUpdater::UpdateDeviceStatus(const canmsg20& t) {
    Work w;
    if (!read(w, makeDeviceId(t.zone, t.sender)))
        return true;
    // The budget is asked only for a device whose stored version is 0. Telegrams that have reached
    // maxRequestAge prompt no request, so working through an old log does not flood the plant.
    if (w.s2.version == 0 && m_budget.take() && t.sender >= firstDeviceAddress &&
        t.sender <= lastDeviceAddress && zvclock::now() - t.time < maxRequestAge)
        RequestDeviceInfo(w.id);
    if (!apply(w, t))
        return false;
    if (w.mayWrite && hasPort(t.zone))
        writeBack(w);
    return true;
}

bool StatusUpdater::apply(Work& w, const canmsg20& t) {
    const uint8_t z = t.zone;
    const uint8_t* d = t.data;
    switch (t.command) {
    case 2:
    case 73:
        deviceReport(w, t);
        return true;
    case 3:
        w.s.entries[statusEntryParam1].value = d[0];
        return true;
    case 5:
        if (t.sender == ccAddress) {
            reread(w, makeDeviceId(z, t.receiver));
            // The number is kept per zone because the device's answer does not repeat it: an
            // answer with bit 0x08 marks this entry as gone. Numbers above 31 are capped to stay
            // within the list.
            m_zoneErrorIndex[z] = d[0] > lastEntry ? lastEntry : d[0];
            w.s2.sendplace = 0;
            w.s2.cmd5mark = 1;
        } else if (d[0] & 0x08) {
            markEntry(w.s, m_zoneErrorIndex[z]);
        }
        return true;
    case 8:
        if (t.receiver != ccAddress) {
            w.mayWrite = false;
            return true;
        }
        if (d[0] != 0) {
            w.s.marker = d[0];
            w.s.markerinfo = 0;
            // The former holder's marker is cleared in the file right away. If this device is
            // itself the holder, the later write of the Work puts the new marker back.
            MoveZoneMarker(w.id);
        }
        // Comes after the reset of markerinfo above, so the value of a three-byte telegram
        // survives.
        if (t.length == 3)
            w.s.markerinfo = d[2];
        return true;
    case 10: {
        const std::optional<int> k = errorEntry(d[3]);
        if (t.sender == ccAddress || !k) {
            w.mayWrite = false;
            return true;
        }
        // The bytes go in the order D4, D2, D0, D1: with D0 = 1, D1 = 2, D2 = 3 and D4 = 4 the
        // entry is 0x04030102.
        w.s.errors[*k] = uint32_t{d[4]} << 24 | uint32_t{d[2]} << 16 | uint32_t{d[0]} << 8 | d[1];
        w.s.errortimes[*k] = t.time;
        return true;
    }
    case 20:
        if (t.sender == ccAddress) {
            reread(w, makeDeviceId(z, t.receiver));
            w.s2.sendplace = 0;
            w.s2.cmd20mark = 1;
        }
        // Tested for both directions, and after the reset above, so the central control's own
        // telegram can set it again.
        if (d[0] & 0x10)
            w.s2.sendplace = 1;
        return true;
    case 29: {
        // A one-byte telegram carries no D1 and is treated as kind 0.
        const uint8_t kind = t.length == 1 ? 0 : d[1];
        const std::optional<int> k = errorEntry(d[0]);
        if (kind != 0 || !k) {
            w.mayWrite = false;
            return true;
        }
        markEntry(w.s, *k);
        w.s.errortimes[*k] = t.time;
        return true;
    }
    case 50:
        reread(w, makeDeviceId(z, zoneHeadAddress));
        w.s.status = d[0];
        w.s.status2 = d[2];
        w.s.zonedetail = d[1];
        w.s2.airstate = d[0];
        return true;
    case 55:
        if (m_settings.modul[0] && d[0] == 160 && d[4] == 1 && m_hooks.RecordSampleBottle)
            m_hooks.RecordSampleBottle(w.id, word(d[1], d[2]), t.time);
        return true;
    case 70:
        versionReply(w, t);
        return true;
    case 71:
        zoneState(w, t);
        return true;
    case 152:
        // Only the low byte is replaced: 0x1234 with D0 = 0x56 becomes 0x1256.
        w.s.statusword = (w.s.statusword & ~uint32_t{0xFF}) | d[0];
        return true;
    case 155:
        switch (d[0]) {
        case 0:
            parameterReport(w, t);
            break;
        case 56: {
            const uint16_t bits = word(d[1], d[2]);
            // D2 covers entries 0 to 7 and D1 entries 8 to 15; D2 = 0x05 sets entries 0 and 2.
            // Entries from 16 on keep their values.
            for (int i = 0; i < 16; ++i)
                w.s.errors[i] = (bits >> i & 1) ? 0x01000000u : 0xFFFFFFFFu;
            break;
        }
        case 67:
            // One 16-bit word over both bytes: D2 into the summary, D1 into the byte after it.
            w.s.zonesummary = d[2];
            w.s.zonedetail = d[1];
            break;
        case 68:
            switchReport(w, t);
            break;
        default:
            break;
        }
        return true;
    default:
        return false;
    }
}

// Commands 2 and 73: the central control polls a device, or the device reports its state.
void StatusUpdater::deviceReport(Work& w, const canmsg20& t) {
    const uint8_t* d = t.data;
    if (t.sender == ccAddress) {
        reread(w, makeDeviceId(t.zone, t.receiver));
        // Counts polls since the device's last report, which sets it back to 0; it stops at 255
        // instead of wrapping round.
        if (w.s.pollcount < 255)
            ++w.s.pollcount;
        return;
    }
    w.s.status = d[0];
    w.s.status2 = d[3];
    // Only a report of more than four bytes has a D4. Shorter ones get 255 as detail and take bit
    // 0x40 of D0 as the error sign; short reports of diverters leave detail and error list alone.
    if (t.length > 4) {
        w.s.detail = d[4];
        if (d[4] == 0)
            markAllEntries(w.s);
    } else if (!isDiverterAddress(t.sender)) {
        w.s.detail = 255;
        if ((d[0] & 0x40) == 0)
            markAllEntries(w.s);
    }
    w.s.pollcount = 0;
    w.s.statusword = word(d[1], d[2]);
}

// Command 71: the state and summary of a zone, kept in its zone head record.
void StatusUpdater::zoneState(Work& w, const canmsg20& t) {
    const uint8_t z = t.zone;
    const uint8_t* d = t.data;
    if (!hasPort(z))
        return;
    reread(w, makeDeviceId(z, zoneHeadAddress));
    w.s.zonestate = d[0];
    w.s.zonesummary = d[1];
    w.s2.zonestate2 = d[2];
    // Only the change into state 5 clears the zone; repeated reports of 5, or a change from 9 to
    // 5, do not.
    if (d[0] == zoneStopped && m_lastZoneState[z] != zoneStopped &&
        m_lastZoneState[z] != zoneIdle) {
        MoveZoneMarker(makeDeviceId(z, zoneHeadAddress));
        ClearZoneDevices(z);
        // The zone head is a device of the zone too: its record in work would otherwise put the
        // cleared bytes back.
        clearZoneBytes(w.s2);
    }
    // A report that repeats state and summary is not worth a write.
    if (m_lastZoneState[z] == d[0] && m_lastSummary[z] == d[1])
        w.mayWrite = false;
    // Must be taken before the remembered summary is overwritten.
    const bool summaryChanged = m_lastSummary[z] != d[1];
    m_lastZoneState[z] = d[0];
    m_lastSummary[z] = d[1];
    if (!summaryChanged || !m_hooks.TriggerErrorMail)
        return;
    // Any change of the summary triggers a mail for each bit that is set, not only for new bits:
    // going from 1 to 3 triggers both.
    if (d[1] & 0x01)
        m_hooks.TriggerErrorMail(zoneErrorMail);
    if (d[1] & 0x02)
        m_hooks.TriggerErrorMail(deviceErrorMail);
}

// Command 155 with D0 = 0: one parameter p = D1 with the value D3 * 256 + D2.
void StatusUpdater::parameterReport(Work& w, const canmsg20& t) {
    const uint8_t* d = t.data;
    const uint8_t p = d[1];
    const uint16_t v = word(d[3], d[2]);
    if (p <= 2) {
        w.s.entries[statusEntryParam0 + p].value = v;
    } else if (p >= 16 && p <= 23) {
        uint16_t& flags = w.s.entries[statusEntryParamFlags].value;
        // Parameters 16 to 23 are single flags sharing one entry: p = 18 is bit 2, mask 0x04, and
        // bit 0 of D2 switches it.
        const uint16_t bit = static_cast<uint16_t>(1u << (p - 16));
        if (d[2] & 1)
            flags |= bit;
        else
            flags = static_cast<uint16_t>(flags & ~bit & 0x00FF);
    } else if (p >= 32 && p <= 39) {
        w.s.entries[statusEntryParam32 + (p - 32)].value = v;
    } else if (p == 49) {
        w.s.entries[statusEntryParam49].value = v;
    } else if (p == 64) {
        w.s.entries[statusEntryParam64].value = d[2];
        w.s.entries[statusEntryParam64].second = word(d[4], d[5]);
    } else if (p == 80) {
        // This parameter belongs to the zone head, not to the device that sent it.
        if (reread(w, makeDeviceId(t.zone, zoneHeadAddress)))
            w.s.entries[statusEntryParam0].value = v;
    }
}

// Command 155 with D0 = 68: the switch values of the device at address D2, which becomes the
// zone's current device.
void StatusUpdater::switchReport(Work& w, const canmsg20& t) {
    const uint8_t* d = t.data;
    const uint16_t id = makeDeviceId(t.zone, d[2]);
    if (!reread(w, id))
        return;
    w.s.marker = d[3];
    // Runs before the Work is written, so the marker just set from D3 outlasts the clearing even
    // if this device was already the holder.
    MoveZoneMarker(id);
    for (int i = 0; i < 8; ++i) {
        // Each bit of D3 selects one switch: D3 = 0x04 and D4 = 7 store 7 in switchvalues[2]. With
        // bit 0x10 in D1 the active switch becomes 3, counted from 1 because 0 is the cleared
        // value; of several bits the highest wins.
        if ((d[3] >> i & 1) == 0)
            continue;
        w.s2.switchvalues[i] = d[4];
        if (d[1] & 0x10)
            w.s2.activeswitch = static_cast<uint8_t>(i + 1);
    }
}

// Command 70: what a device answers on the version request and on its kin.
void StatusUpdater::versionReply(Work& w, const canmsg20& t) {
    const uint8_t* d = t.data;
    switch (d[0]) {
    case 4:
        // Replies addressed to neither the central control nor the PC are left out.
        if (t.receiver != ccAddress && t.receiver != pcAddress)
            return;
        if (t.length < 7) {
            w.s2.version = uint32_t{d[1]} << 24 | uint32_t{d[2]} << 16 | uint32_t{d[3]} << 8 | d[4];
            if (t.length == 4)
                w.s2.version |= 0x20;
        } else {
            // The long form keeps a fixed top byte: D4 = 1, D5 = 2 and D6 = 3 give 0x46010203. The
            // raw bytes from D1 on are stored beside it.
            w.s2.version = 0x46000000u + (uint32_t{d[4]} << 16) + (uint32_t{d[5]} << 8) + d[6];
            std::memcpy(w.s2.reply70d4, d + 1, sizeof w.s2.reply70d4);
        }
        return;
    case 12:
        std::memcpy(w.s2.reply70d12, d + 1, sizeof w.s2.reply70d12);
        return;
    case 14:
        std::memcpy(w.s2.reply70d14, d + 1, sizeof w.s2.reply70d14);
        return;
    case 15:
        std::memcpy(w.s2.reply70d15, d + 1, sizeof w.s2.reply70d15);
        return;
    default:
        return;
    }
}

void StatusUpdater::writeBack(const Work& w) {
    zvstatus s = w.s;
    s.written = 1;
    // The second record is written only if the first went through, and a failure of either counts
    // as one loss.
    if (m_files.writestatus(s) == ZvResult::Done && m_files.writestatus2(w.s2) == ZvResult::Done)
        m_lostWrites.done();
    else
        m_lostWrites.lost(QStringLiteral("device %1").arg(w.id, 4, 16, QLatin1Char('0')));
}

void StatusUpdater::RequestDeviceInfo(uint16_t id) {
    // The PC is the sender, so the answer comes back to pcAddress, one of the two receivers
    // versionReply() accepts.
    canmsg20 request = maketelegram(deviceZone(id), pcAddress, deviceAddress(id), 70, {4, 1, 0});
    // A request that cannot be sent now is not kept: a later telegram of the device asks again,
    // and old requests must not fill the queue that other parts of the program send through.
    if (m_sendqueue.sendcan(request, true, SendFailure::Drop) != ZvResult::Done)
        ++m_lostRequests;
}

void StatusUpdater::MoveZoneMarker(uint16_t id) {
    const uint8_t z = deviceZone(id);
    zvstatus holder{};
    holder.id = makeDeviceId(z, m_markers[z]);
    // The old holder is read afresh, so only its marker changes. If it cannot be read, nothing is
    // written, but the zone's marker still moves to the new device.
    if (m_files.readstatus(holder) == ZvResult::Done) {
        holder.marker = 0;
        if (m_files.writestatus(holder) == ZvResult::Done)
            m_lostWrites.done();
        else
            m_lostWrites.lost(
                QStringLiteral("marker of device %1").arg(holder.id, 4, 16, QLatin1Char('0')));
    }
    m_markers[z] = deviceAddress(id);
}

void StatusUpdater::ClearZoneDevices(uint8_t zone) {
    for (int address = 0; address < broadcastAddress; ++address) {
        zvstatus2 s2{};
        s2.id = makeDeviceId(zone, static_cast<uint8_t>(address));
        // Addresses without a readable record are skipped, so no blank records are created for
        // them.
        if (m_files.readstatus2(s2) != ZvResult::Done)
            continue;
        clearZoneBytes(s2);
        if (m_files.writestatus2(s2) != ZvResult::Done)
            m_lostWrites.lost(QStringLiteral("zone %1 device %2").arg(zone).arg(address));
    }
}
