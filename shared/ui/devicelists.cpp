/*
 * Fills the rows of the two device lists. The job slots are read straight from a status record,
 * while the transports come from walking the history backwards from its newest record. The
 * transport scan remembers the offsets it covered, so that a repeated call for the same device and
 * mode can stop early.
 */
#include "shared/ui/devicelists.h"

#include "shared/link/transportaccess.h"
#include "shared/link/validtime.h"
#include "shared/link/zvsetup.h"
#include "shared/services/language.h"

#include <QDateTime>
#include <QLocale>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDeviceState, "zelva.devicestate")

namespace devicelists {

namespace {

QString hex(uint32_t value) { return QString::number(value, 16).toUpper(); }

} // namespace

QString datetimetext(ZvDateTime value) {
    return QLocale().toString(toQDateTime(value), QLocale::ShortFormat);
}

void SlotList::update(const zvstatus& status, const TSetup& setup) {
    for (int s = 0; s < slotCount; ++s) {
        Row& row = m_rows[static_cast<size_t>(s)];
        const double time = status.errortimes[s];
        // Written as a negation so that a NaN time also counts as invalid.
        if (!(time > earliestValidTime)) {
            row.shown = false;
            continue;
        }
        const uint32_t word = status.errors[s];
        if ((word >> 24) == slotEmptyByte) {
            row.time = langtext(450);
            row.active = false;
            row.shown = false;
        } else {
            row.time = datetimetext(time);
            row.active = true;
            row.shown = true;
        }
        // The top byte is the slot's marker and the lower three are the destination: 0xFF000102 is
        // an empty slot with destination "102".
        const uint32_t destination = word & 0x00FFFFFF;
        row.destination = hex(destination);
        row.name = setup.getdevname(static_cast<int32_t>(destination));
    }
}

int TransportScan::scan(TransportAccess& history, uint16_t device, TransportListMode mode,
                        const TSetup& setup) {
    // With both marks at 0 neither offset test below can end the walk, so a fresh scan runs until
    // the rows are full, the step limit is reached or no further record can be read.
    if (!m_valid || mode != m_mode || device != m_device) {
        m_valid = true;
        m_oldest = 0;
        m_newest = 0;
        m_device = device;
        m_rows.fill(Row{});
    }
    m_mode = mode;
    transport t{};
    ZvResult result = history.readtransport(t, FahrtReadMode::Last);
    if (result != ZvResult::Done) {
        if (result == ZvResult::Refused)
            ++m_damaged;
        // Clearing the marks makes the next scan walk as far as a fresh one; the rows keep their
        // texts.
        m_oldest = 0;
        m_newest = 0;
        return 0;
    }
    const uint32_t newest = t.ownoffset;
    uint32_t oldest = 0;
    int matched = 0;
    int steps = 0;
    int examined = 0;
    for (;;) {
        ++examined;
        const uint16_t station = mode == TransportListMode::Sent ? t.sendstation : t.deststation;
        if (station == device && t.error >= transportNoError) {
            ++matched;
            oldest = t.ownoffset;
            Row& row = m_rows[static_cast<size_t>(matched - 1)];
            const uint32_t destination = mode == TransportListMode::Sent ? t.dest[1] : t.dest[0];
            row.number = QString::number(matched);
            row.destination = hex(destination);
            row.name = setup.getdevname(static_cast<int32_t>(destination));
            row.time = datetimetext(mode == TransportListMode::Sent ? t.lasttime : t.endtime);
            if (matched == transportRows)
                break;
        }
        result = history.readtransport(t, FahrtReadMode::Previous);
        if (result != ZvResult::Done) {
            if (result == ZvResult::Refused) {
                ++m_damaged;
                qCWarning(lcDeviceState)
                    << "transport list of device" << device << "stopped on a damaged record";
            }
            break;
        }
        // Records older than the last one the previous scan listed are not visited again.
        if (t.ownoffset < m_oldest)
            break;
        if (steps > scanSteps)
            break;
        ++steps;
        // With m_newest at 500 and no match yet, a record at 500 is still examined and one at 440
        // ends the scan. After a match the walk goes on below 500, because the rows are being
        // refilled from the top.
        if (!(t.ownoffset >= m_newest || matched > 0))
            break;
    }
    m_oldest = oldest;
    m_newest = newest;
    return examined;
}

} // namespace devicelists
