/*
 * Builds two name tables from the setup index once, in the constructor, and answers lookups by CC
 * and address from them. Stations and diverters are kept apart because their numbers overlap;
 * name() picks the table from the address range.
 */
#include "apps/setuped/devicerefnames.h"

#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupindex.h"
#include "shared/model/deviceid.h"
#include "shared/model/zvcc.h"
#include "shared/services/zv20fkts.h"

namespace {

constexpr uint8_t firstDiverterAddress = 128;
constexpr uint8_t lastDiverterAddress = 247;
constexpr int firstDiverterType = 10;
constexpr int lastDiverterType = 19;
constexpr int lastNonStationType = 19;

// Characters from `first` (counted from 1) as a number, 0 when they are not one.
int numberAt(const QString& section, int first, int count) {
    bool ok = false;
    const int value = section.mid(first - 1, count).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

DeviceRefNames::DeviceRefNames(const IniDocument& setup) {
    for (int n = 1;; ++n) {
        const QString section = setupfile::readdevindex(setup, n);
        if (section == setupfile::indexEnd)
            break;
        // The key is cut from fixed places in the section name, characters 6 to 7 for the CC and
        // 13 to 15 for the number, not from the record itself.
        const int cc = numberAt(section, 6, 2);
        const int number = numberAt(section, 13, 3);
        const int typ = setupfile::readsectiontyp(setup, section);
        if (typ == ccNodeType) {
            zvdevice node{};
            node.cc = static_cast<uint8_t>(cc);
            node.typ = ccNodeType;
            const QString name = TZV20Fkts::devstring(node);
            // A central control goes into both tables, so its name is found whichever one the
            // address leads to.
            m_stations.insert(key(cc, number), name);
            m_diverters.insert(key(cc, number), name);
        } else if (typ >= firstDiverterType && typ <= lastDiverterType) {
            m_diverters.insert(key(cc, number),
                               TZV20Fkts::devstring(setupfile::readdevice(setup, section)));
        } else if (typ > lastNonStationType) {
            m_stations.insert(key(cc, number),
                              TZV20Fkts::devstring(setupfile::readdevice(setup, section)));
        }
    }
}

QString DeviceRefNames::name(uint8_t cc, uint8_t address) const {
    if (address == zoneHeadAddress)
        return QStringLiteral("root");
    const bool diverter = address >= firstDiverterAddress && address <= lastDiverterAddress;
    const auto& names = diverter ? m_diverters : m_stations;
    // Diverter numbers start at 0 and their addresses at 128, so address 130 looks up number 2. A
    // miss shows the full address, here "D130".
    const int number = diverter ? address - firstDiverterAddress : address;
    return names.value(key(cc, number), QStringLiteral("D%1").arg(address));
}
