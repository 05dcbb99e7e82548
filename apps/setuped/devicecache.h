#pragma once

#include "shared/model/zvdevice.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class IniDocument;

// The main window's copy of every node listed in the setup file, and the list of device names
// built from it, for the user table's pick lists and the download from a central control.
// Central controls are kept as `devnr` 0 with their CC number and `typ` 3, zones as their zone
// head with the zone's CC and `typ` 4.
class DeviceCache {
  public:
    static constexpr int size = 1024;

    // Which entries the name list takes.
    enum class NameMode : uint8_t {
        All = 0,          // central controls, zones, buildings and devices
        Stations = 1,     // `typ` 20 and above
        StationsOfCc = 2, // stations of the given central control
        Routed = 3,       // `typ` 10 and above: diverters and stations
    };

    // The sections of the index up to its "End", 1024 at most; the sections behind those are
    // counted in skipped() and reported in the log category "zelva.setuped".
    void LoadDeviceCache(const IniDocument& setup);
    // Entry 0 for a number outside 0..1023 or not below cachecount().
    zvdevice getcacheddevice(int n) const;
    // -1 when the file lists no node.
    int cachecount() const { return m_count; }
    int skipped() const { return m_skipped; }

    void BuildDeviceNameList(NameMode mode, uint8_t cc = 0);
    // "---" for a number not below the name count.
    QString getdevicename(int n) const;
    // CC byte × 65536 + device id of the first entry of that name; -1 when none has it.
    int32_t finddevicename(const QString& name) const;
    // The first entry of the central control with the address, in the list of every entry;
    // 65535 when none.
    uint16_t finddeviceid(uint8_t cc, uint8_t address);
    // -1 when the list is empty.
    int namecount() const { return m_namecount; }

  private:
    std::vector<zvdevice> m_entries;
    int m_count = 0;
    int m_skipped = 0;
    std::vector<QString> m_names;
    std::vector<uint16_t> m_ids;
    std::vector<uint8_t> m_ccs;
    int m_namecount = 0;
};
