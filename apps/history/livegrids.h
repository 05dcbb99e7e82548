#pragma once

#include "shared/model/zvstatus.h"
#include "shared/services/tcolor.h"

#include <QString>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class StatusFiles;

// The history viewer's live view of the plant, from the device status file: the zone grid (one
// row per zone, the state of its zone head) and the device grid (the devices that report a
// problem). Both are refreshed by the viewer's one-second tick; the windows only draw the rows.
namespace livegrids {

inline constexpr uint8_t zoneHeadAddress = 254;
inline constexpr int zoneRows = 256;
// The device grid lists at most as many devices as a plant's setup holds.
inline constexpr int maxDevices = 1023;
// Rows shown get at least this height; hidden rows have none.
inline constexpr int shownRowHeight = 22;

struct RowColour {
    TColor start = TColor::white;
    TColor end = TColor::white;
};
namespace colours {
inline constexpr RowColour white{TColor::white, TColor::white};
inline constexpr RowColour green{TColor::green, static_cast<TColor>(0x00FF00)};
inline constexpr RowColour orange{TColor::orange, TColor::yellow};
inline constexpr RowColour aqua{static_cast<TColor>(0xFFFF00), TColor::white};
inline constexpr RowColour alarm{TColor::darkRed, TColor::red};
} // namespace colours

struct GridRow {
    bool shown = false;
    QString name;
    QString state;
    RowColour colour = colours::white;
};

// The text of a zone head's state byte.
QString zonestatetext(uint8_t state);

class ZoneGrid {
  public:
    // Reads the zone heads 1 to 255; a head that cannot be read stops the loop there, so the
    // later zones keep their rows. Returns false then.
    bool updatezonegrid(StatusFiles& files);

    const GridRow& row(int zone) const { return m_rows[static_cast<size_t>(zone)]; }
    bool present(int zone) const { return m_present[static_cast<size_t>(zone)]; }
    // The first zone shown, 0 when there is none.
    uint8_t firstshown() const;

  private:
    std::array<GridRow, zoneRows> m_rows{};
    std::bitset<zoneRows> m_present;
};

class DeviceGrid {
  public:
    // The setup display name of a device, when the setup holds it.
    using NameLookup = std::function<std::optional<QString>(uint16_t id)>;

    static constexpr int fullScanTicks = 30;

    explicit DeviceGrid(NameLookup names);

    // One tick: a full scan of every present zone's devices on the first tick and every 31st
    // after, otherwise only the devices already listed. A status record that cannot be read
    // ends the tick there (returns false) and the next tick starts the same way again.
    bool updatedevicegrid(StatusFiles& files, const ZoneGrid& zones);

    // Grid rows 1 to rowcount() - 1 (row 0 holds the titles).
    int rowcount() const { return static_cast<int>(m_rows.size()); }
    const GridRow& row(int r) const { return m_rows[static_cast<size_t>(r)]; }
    // The device a row was given when it was first listed; 0 when none.
    uint16_t deviceat(int row) const;
    int listed() const { return m_listedCount; }
    // Devices with a problem that found no row because the grid was full; also reported in
    // "zelva.history.live".
    uint64_t unlisted() const { return m_unlisted; }
    int redraws() const { return m_redraws; }

  private:
    void showdevicerow(int row, const zvstatus& status);

    NameLookup m_names;
    std::vector<GridRow> m_rows;
    std::vector<uint8_t> m_listed;
    std::array<uint16_t, maxDevices + 1> m_rowTable{};
    int m_listedCount = 0;
    int m_rowCounter = 1;
    uint8_t m_ticks = fullScanTicks + 2;
    std::vector<uint8_t> m_lastError;
    std::vector<uint8_t> m_lastValue;
    std::vector<uint16_t> m_lastRow;
    uint64_t m_unlisted = 0;
    int m_redraws = 0;
};

} // namespace livegrids
