/*
 * Turns status records into grid rows with a text, a colour and a shown flag. The zone grid must
 * be updated first, because the device grid scans only zones whose head was found present. The
 * device grid keeps tables indexed by the 16-bit device id: which devices are listed, and the
 * error byte, value and row last drawn for each. A periodic full scan rebuilds the list, and the
 * ticks between read only the listed devices. Either update stops at the first record it cannot
 * read and returns false.
 */
#include "apps/history/livegrids.h"

#include "shared/model/statusfile.h"
#include "shared/services/language.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLive, "zelva.history.live")

namespace livegrids {

namespace {

constexpr uint16_t deviceIds = 65535;

// The zone is the high byte and the address the low one: zone 3, address 254 gives 0x03FE.
uint16_t idOf(int zone, int address) { return static_cast<uint16_t>(zone << 8 | address); }

RowColour zonecolour(uint8_t state) {
    switch (state) {
    case 3:
    case 8:
        return colours::alarm;
    case 5:
        return colours::green;
    case 9:
        return colours::aqua;
    case 0:
    case 4:
    case 6:
    case 7:
        return colours::orange;
    default:
        return colours::white;
    }
}

// The start colour is enough, since no other entry of colours starts with dark red.
bool isAlarm(const RowColour& c) { return c.start == colours::alarm.start; }

void append(QString& text, int number) { text += langtext(number) + QStringLiteral("; "); }

} // namespace

QString zonestatetext(uint8_t state) {
    switch (state) {
    case 0:
        return langtext(183);
    case 1:
        return langtext(180);
    case 3:
        return langtext(185);
    case 4:
        return langtext(182);
    case 5:
        return langtext(181);
    case 6:
        return langtext(184);
    case 7:
        return langtext(186);
    case 8:
        return langtext(188);
    case 9:
        return langtext(194);
    default:
        // States without a text of their own, such as 2, show their number after the general text.
        return langtext(187) + QStringLiteral(": ") + QString::number(state);
    }
}

bool ZoneGrid::updatezonegrid(StatusFiles& files) {
    for (int z = 1; z < zoneRows; ++z) {
        zvstatus head{};
        head.id = idOf(z, zoneHeadAddress);
        if (files.readstatus(head) != ZvResult::Done)
            return false;
        GridRow& row = m_rows[static_cast<size_t>(z)];
        // Clearing the present flag also keeps the device grid from scanning this zone.
        if (!head.written) {
            row.shown = false;
            m_present[static_cast<size_t>(z)] = false;
            continue;
        }
        row.shown = true;
        m_present[static_cast<size_t>(z)] = true;
        row.name = langtext(204) + u' ' + QString::number(z);
        row.state = zonestatetext(head.zonestate);
        row.colour = zonecolour(head.zonestate);
        // The zone head keeps its blower's state where devices keep their flag word.
        QString suffix;
        // Runs after the state has set the colour and may only make it more serious: 1 and 3 force
        // alarm, while 2 and 4 give orange unless it is alarm already. State 5 with summary 2
        // turns from green to orange, state 3 with summary 2 stays alarm.
        switch (head.zonesummary) {
        case 1:
        case 3:
            row.colour = colours::alarm;
            suffix = QStringLiteral(" 2");
            break;
        case 2:
        case 4:
            if (!isAlarm(row.colour))
                row.colour = colours::orange;
            suffix = head.zonesummary == 2 ? QStringLiteral(" 1") : QStringLiteral(" 3");
            break;
        default:
            break;
        }
        if (!suffix.isEmpty())
            row.state += QStringLiteral("  ") + langtext(189) + suffix;
    }
    return true;
}

uint8_t ZoneGrid::firstshown() const {
    for (int z = 1; z < zoneRows - 1; ++z)
        if (m_rows[static_cast<size_t>(z)].shown)
            return static_cast<uint8_t>(z);
    return 0;
}

// The tables have 65,536 entries, one for each possible id, so an id needs no range check. Last
// row 0 matches no device row, as these begin at 1, so the first reading of a device is drawn
// whatever its error byte is.
DeviceGrid::DeviceGrid(NameLookup names)
    : m_names(std::move(names)), m_rows(2), m_listed(deviceIds + 1, 0),
      m_lastError(deviceIds + 1, 255), m_lastValue(deviceIds + 1, 0), m_lastRow(deviceIds + 1, 0) {}

uint16_t DeviceGrid::deviceat(int row) const {
    return row > 0 && row <= maxDevices ? m_rowTable[static_cast<size_t>(row)] : 0;
}

bool DeviceGrid::updatedevicegrid(StatusFiles& files, const ZoneGrid& zones) {
    m_rowCounter = 1;
    m_redraws = 0;
    // m_ticks starts at 32, which makes the first tick a full scan. That scan leaves it at 1; the
    // 30 ticks with 1 to 30 are short ones, and 31 brings the next full scan.
    const bool full = m_ticks > fullScanTicks;
    if (full) {
        m_rows.assign(2, GridRow{});
        std::fill(m_listed.begin(), m_listed.end(), 0);
        m_rowTable.fill(0);
        m_listedCount = 0;
    }
    for (int z = 1; z < zoneRows; ++z) {
        if (!zones.present(z))
            continue;
        for (int a = 1; a < 256; ++a) {
            const uint16_t id = idOf(z, a);
            // Short ticks never add a device: one that appears in between waits for the next full
            // scan.
            if (!full && !m_listed[id])
                continue;
            zvstatus status{};
            status.id = id;
            if (files.readstatus(status) != ZvResult::Done)
                return false;
            if (!status.written || (status.id & 0xFF) == 0) {
                m_listed[id] = 0;
                continue;
            }
            if (!m_listed[id]) {
                // The device stays unlisted, so each full scan that finds the grid full counts it
                // in m_unlisted and warns again.
                if (m_listedCount >= maxDevices) {
                    ++m_unlisted;
                    qCWarning(lcLive)
                        << "device grid full: device" << Qt::hex << id << "not listed";
                    continue;
                }
                m_listed[id] = 1;
                ++m_listedCount;
                // One row more than the devices, for the titles in row 0: the third device needs
                // four rows.
                if (rowcount() < m_listedCount + 1)
                    m_rows.resize(static_cast<size_t>(m_listedCount + 1));
                // Devices are added only in a full scan, where m_rowCounter equals m_listedCount
                // here; the limit above therefore keeps the index within m_rowTable.
                m_rowTable[static_cast<size_t>(m_rowCounter)] = id;
            }
            showdevicerow(m_rowCounter, status);
            ++m_rowCounter;
        }
    }
    // Reached only when every read succeeded. A failed scan leaves m_ticks as it was, so a full
    // scan is tried again as a full scan.
    if (m_ticks > fullScanTicks)
        m_ticks = 0;
    ++m_ticks;
    return true;
}

void DeviceGrid::showdevicerow(int row, const zvstatus& status) {
    const uint16_t id = status.id;
    const uint8_t zone = static_cast<uint8_t>(id >> 8);
    const uint8_t address = static_cast<uint8_t>(id & 0xFF);
    const uint8_t errors = status.status;
    const uint8_t bits = status.status2;
    const uint8_t value = status.detail;
    const uint8_t level = status.pollcount;
    if (row >= rowcount())
        return;
    GridRow& r = m_rows[static_cast<size_t>(row)];
    // Texts are built only when needed: for another error byte, value or row than last time, and
    // on every call once the poll count is above 3.
    const bool redraw =
        errors != m_lastError[id] || m_lastRow[id] != row || value != m_lastValue[id] || level > 3;
    if (redraw) {
        ++m_redraws;
        RowColour colour = colours::white;
        QString text = QStringLiteral(" ");
        QString name;
        if (level > 1) {
            append(text, 210);
            colour = colours::alarm;
        }
        if (address == zoneHeadAddress) {
            name = u'Z' + QString::number(zone) + QStringLiteral("GB");
            if (bits & 0x80)
                append(text, 209);
            if (errors & 0x80)
                append(text, 823);
            if (errors & 0x01)
                append(text, 821);
            if (errors & 0x02)
                append(text, 822);
            text += langtext(827) + QStringLiteral("; ") + QString::number(status.zonedetail) +
                    QStringLiteral("; ");
            if (bits & 0x01)
                append(text, 824);
            if (bits & 0x10)
                append(text, 825);
            if (bits & 0x20)
                append(text, 207);
            if (bits & 0x40)
                append(text, 826);
        } else {
            // The top bit of the address chooses the letter and the lower seven bits give the
            // number: in zone 3, address 133 becomes "Z3 W5" and address 5 becomes "Z3 S5".
            name = u'Z' + QString::number(zone) +
                   ((address & 0x80) ? QStringLiteral(" W") : QStringLiteral(" S")) +
                   QString::number(address & 0x7F);
            if (errors & 0x01) {
                append(text, 205);
                // A poll count above 1 may have set alarm already, and orange must not hide it.
                if (!isAlarm(colour))
                    colour = colours::orange;
            }
            if (errors & 0x02)
                append(text, 206);
            if (errors & 0x20)
                append(text, 207);
            if (errors & 0x40)
                append(text, value != 0 ? 208 : 211);
            if (errors & 0x80) {
                append(text, 209);
                colour = colours::alarm;
            }
            // Nothing was appended in this case, so the assignment replaces only the initial
            // blank.
            if (errors == 0 && level < 2)
                text = QStringLiteral(" OK");
        }
        // A name from the setup takes precedence over the one built from zone and address.
        const std::optional<QString> setupName = m_names ? m_names(id) : std::nullopt;
        r.name = setupName ? *setupName : name;
        r.state = text;
        r.colour = colour;
        m_lastError[id] = errors;
        m_lastValue[id] = value;
        m_lastRow[id] = static_cast<uint16_t>(row);
    }
    // Set on every call, drawn or not. A device with nothing to report keeps its row and stays
    // listed, but hidden, so short ticks go on reading it.
    r.shown = errors != 0 || bits != 0 || level > 2;
}

} // namespace livegrids
