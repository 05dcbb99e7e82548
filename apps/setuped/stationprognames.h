#pragma once

#include "shared/model/blockrecord.h"

#include <QString>

#include <cstdint>
#include <vector>

class IniDocument;
class StatusFiles;
class TSetup;

// What the programming of the stations' user lists sends: the names of the users with a
// destination, thirteen to a block, to every station whose firmware keeps such a list.
namespace stationprog {

struct NameEntry {
    int32_t dest; // 24 bits
    QString name;
};

struct Station {
    uint16_t id;
    QString name; // display name
};

inline constexpr int maxEntries = 1024;
inline constexpr int entriesPerBlock = 13;
inline constexpr int entrySize = 19;
inline constexpr int nameBytes = 16;
inline constexpr int blockLength = 4 + entriesPerBlock * entrySize;
// Firmware generations 5 and 6: versions strictly between these.
inline constexpr uint32_t versionAbove = 0x51000;
inline constexpr uint32_t versionBelow = 0x70000;

// The valid users of slots 0 to 1023 in order whose destination is not negative and fits in 24
// bits and whose name is not empty.
std::vector<NameEntry> collectnames(const TSetup& users);
// One more than the whole blocks the names fill, so a station always gets a block.
int blocksperstation(size_t names);
// Block `number` of the station's list: offset, then entries 13 × number onwards; entries past
// the list are sent empty. Names go out in Windows-1252, a character it cannot hold as '?'.
blockrecord buildnameblock(uint16_t station, const std::vector<NameEntry>& names, int number);
bool firmwarefits(uint32_t version);
// The stations of the setup file's index (up to its "End") whose address names a station ("S"),
// whose second status record reads and whose firmware fits.
std::vector<Station> collectstations(const IniDocument& setup, StatusFiles& status);

} // namespace stationprog
