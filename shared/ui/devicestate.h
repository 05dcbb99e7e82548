#pragma once

#include "shared/model/zvdevice.h"
#include "shared/model/zvstatus.h"
#include "shared/services/zv20fkts.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class TSetup;

// What the device state window shows of one device, worked out from its records without a
// window, so that the 3D view, the history viewer and the tests share one reading of them.
namespace devicestate {

// Types up to the blower (building, placeholder, root, CC, zone, blower) have no status or
// entry rows of their own: the window keeps what it showed for the device before.
inline constexpr uint8_t lastHeadType = 5;
bool hasstatusrows(const zvdevice& device);

// The eight rows of the status grid, bit 7 first; an empty cell is one the status texts leave
// out.
struct StatusGrid {
    std::array<std::optional<CellText>, 8> left;
    std::array<std::optional<CellText>, 8> right;
};
StatusGrid statusgrid(const zvstatus& status);

// The entries a device type lists (bit k = entry k) and how many they are.
struct EntryMask {
    uint16_t mask = 0;
    int count = 0;
};
EntryMask entrymask(const zvdevice& device);

// One row of the entry grid: the entry number, its value (in parentheses when marked), its flag
// byte in hexadecimal and the flag's text with the row's colours.
struct EntryRow {
    int entry = 0;
    QString value;
    QString flags;
    CellText flagtext;
};
// The low 16 bits of status entry k, as the window reads the 32-bit words.
uint16_t entryvalue(const zvstatus& status, int k);
std::vector<EntryRow> entryrows(const zvdevice& device, const zvstatus& status);

// Inputs A to H (bit 0 = A) and flags M0 to M9 (bit 0 = M0).
uint8_t inputbits(const zvstatus& status);
uint16_t flagbits(const zvstatus& status);
inline constexpr int inputCount = 8;
inline constexpr int flagCount = 10;

// The maintenance mode as the second status record keeps it.
inline constexpr uint8_t maintenanceOn = 2;
bool maintenance(const zvstatus2& status2);

// The owner of a device and the lines the window shows for it.
struct OwnerLines {
    QString caption; // the window caption: text 420 and the device name
    QString purge;   // the zone service dialog's caption: text 990 and the device name
    QString group;   // the group box: device name or destination, then the user's name
    QString phone;   // text 785
    QString email;   // text 786
    QString comment;
};
OwnerLines ownerlines(const zvdevice& device, const TSetup& setup);

} // namespace devicestate
