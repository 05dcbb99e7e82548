/*
 * Reads the nodes of the setup file into a flat list and derives a filtered name list from it.
 * Names, ids and CC numbers lie in three parallel vectors, so one index finds all three parts of
 * an entry. LoadDeviceCache comes first and leaves an existing name list as it was;
 * BuildDeviceNameList must run again before the names reflect a new load.
 */
#include "apps/setuped/devicecache.h"

#include "apps/setuped/setupedlog.h"
#include "shared/link/setupccrecords.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupindex.h"
#include "shared/model/deviceid.h"
#include "shared/model/zvcc.h"
#include "shared/services/zv20fkts.h"

#include <cstring>

using namespace setupfile;

namespace {

constexpr uint8_t firstRouted = 10;
constexpr uint8_t firstStation = 20;
constexpr uint16_t noDevice = 65535;

zvdevice blankEntry() {
    zvdevice entry;
    std::memset(&entry, 0, sizeof entry);
    return entry;
}

} // namespace

void DeviceCache::LoadDeviceCache(const IniDocument& setup) {
    m_entries.clear();
    m_skipped = 0;
    const int listed = devindexcount(setup) - 1;
    for (int n = 1; n <= listed; ++n) {
        // With 1030 listed nodes the loop stops at n = 1025, holding 1024 entries and reporting 6
        // as skipped.
        if (static_cast<int>(m_entries.size()) == size) {
            m_skipped = listed - size;
            qCWarning(lcSetupEd).noquote()
                << QStringLiteral("The setup file lists %1 nodes; the device cache holds the "
                                  "first %2, %3 are left out.")
                       .arg(listed)
                       .arg(size)
                       .arg(m_skipped);
            break;
        }
        const QString section = readdevindex(setup, n);
        const int32_t kind = readsectiontyp(setup, section);
        zvdevice entry = blankEntry();
        if (kind == ccNodeType) {
            entry.cc = readcc(setup, section).cc;
            entry.typ = ccNodeType;
        } else if (kind == zoneNodeType) {
            const zvZone zone = readzone(setup, section);
            entry.devnr = makeDeviceId(zone.zone, zoneHeadAddress);
            entry.cc = zone.cc;
            entry.typ = zoneNodeType;
        } else {
            entry = readdevice(setup, section);
        }
        m_entries.push_back(entry);
    }
    m_count = m_entries.empty() ? -1 : static_cast<int>(m_entries.size());
}

// The result does not show that n was out of range: the caller gets entry 0, or an all-zero entry
// when the cache is empty, so check n against cachecount() first.
zvdevice DeviceCache::getcacheddevice(int n) const {
    if (m_entries.empty())
        return blankEntry();
    if (n < 0 || n >= size || n >= m_count)
        n = 0;
    return m_entries[static_cast<size_t>(n)];
}

// Positions in the name list differ from cache positions once the mode leaves entries out: if
// entry 0 is a central control and entry 1 a station, Stations puts that station at name 0. The cc
// argument counts only for StationsOfCc.
void DeviceCache::BuildDeviceNameList(NameMode mode, uint8_t cc) {
    m_names.clear();
    m_ids.clear();
    m_ccs.clear();
    for (const zvdevice& entry : m_entries) {
        bool taken = true;
        switch (mode) {
        case NameMode::All:
            break;
        case NameMode::Stations:
            taken = entry.typ >= firstStation;
            break;
        case NameMode::StationsOfCc:
            taken = entry.typ >= firstStation && entry.cc == cc;
            break;
        case NameMode::Routed:
            taken = entry.typ >= firstRouted;
            break;
        }
        if (!taken)
            continue;
        m_names.push_back(TZV20Fkts::devstring(entry));
        m_ids.push_back(entry.devnr);
        m_ccs.push_back(entry.cc);
    }
    m_namecount = m_names.empty() ? -1 : static_cast<int>(m_names.size());
}

QString DeviceCache::getdevicename(int n) const {
    if (n < 0 || n >= size || n >= m_namecount)
        return QStringLiteral("---");
    return m_names[static_cast<size_t>(n)];
}

int32_t DeviceCache::finddevicename(const QString& name) const {
    for (size_t k = 0; k < m_names.size(); ++k)
        if (m_names[k] == name)
            return m_ccs[k] * 65536 + m_ids[k];
    return -1;
}

// Rebuilds the name list with every entry, so a filter chosen earlier is lost and positions taken
// from that list no longer apply.
uint16_t DeviceCache::finddeviceid(uint8_t cc, uint8_t address) {
    BuildDeviceNameList(NameMode::All);
    for (size_t k = 0; k < m_ids.size(); ++k)
        if (m_ccs[k] == cc && deviceAddress(m_ids[k]) == address)
            return m_ids[k];
    return noDevice;
}
