/*
 * Turns the user table into numbered name blocks for the stations and picks the stations that can
 * take them. collectnames makes the list, blocksperstation gives the number of blocks for its
 * size, and buildnameblock cuts one block out of it. A block's offset and entries both follow from
 * its number, so one run has to use the same unchanged list for all its blocks. Nothing is kept
 * here between calls.
 */
#include "apps/setuped/stationprognames.h"

#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/zvsetup.h"
#include "shared/model/statusfile.h"
#include "shared/services/windows1252.h"
#include "shared/services/zv20fkts.h"

#include <algorithm>

namespace stationprog {

namespace {

constexpr int32_t destLimit = 0x1000000;
constexpr int firstStationType = 20;
constexpr int lastIndexEntry = 1023;
constexpr uint32_t versionMask = 0xFFFFFF;

// Writes one entry of 19 bytes: the destination in three bytes, high byte first, then 16 bytes of
// name. A shorter name gets a zero and is padded with 0xFF: "Anna" takes text[0] to text[3], the
// zero goes to text[4] and 0xFF to text[5] to text[15]. A name of 16 bytes or more is cut and has
// no zero at its end.
void putEntry(uint8_t* at, int32_t dest, const QByteArray& name) {
    at[0] = static_cast<uint8_t>(dest >> 16);
    at[1] = static_cast<uint8_t>(dest >> 8);
    at[2] = static_cast<uint8_t>(dest);
    uint8_t* text = at + 3;
    const int used = static_cast<int>(std::min<qsizetype>(name.size(), nameBytes));
    std::copy_n(name.constData(), used, text);
    if (used < nameBytes) {
        text[used] = 0;
        std::fill(text + used + 1, text + nameBytes, 0xFF);
    }
}

} // namespace

std::vector<NameEntry> collectnames(const TSetup& users) {
    std::vector<NameEntry> names;
    for (int slot = 0; slot < userCount && static_cast<int>(names.size()) < maxEntries; ++slot) {
        const user u = users.getuser(slot);
        if (u.valid && u.dest >= 0 && u.dest < destLimit && !u.name.empty())
            names.push_back({u.dest, QString::fromStdU16String(u.name)});
    }
    return names;
}

// 12 names give 1 block, 13 give 2 with the second wholly empty, and the full 1024 give 79.
int blocksperstation(size_t names) { return static_cast<int>(names) / entriesPerBlock + 1; }

blockrecord buildnameblock(uint16_t station, const std::vector<NameEntry>& names, int number) {
    blockrecord block{};
    block.kind = blockKindUserNames;
    block.zone = static_cast<uint8_t>(station >> 8);
    block.address = static_cast<uint8_t>(station);
    block.length = blockLength;
    // The offset counts bytes of entries, without the four offset bytes of each block: block 2
    // starts at 2 × 13 × 19 = 494, sent as 00 00 01 EE.
    const uint32_t offset = static_cast<uint32_t>(number) * entriesPerBlock * entrySize;
    block.data[0] = static_cast<uint8_t>(offset >> 24);
    block.data[1] = static_cast<uint8_t>(offset >> 16);
    block.data[2] = static_cast<uint8_t>(offset >> 8);
    block.data[3] = static_cast<uint8_t>(offset);
    for (int k = 0; k < entriesPerBlock; ++k) {
        const size_t n = static_cast<size_t>(number) * entriesPerBlock + static_cast<size_t>(k);
        uint8_t* at = block.data + 4 + k * entrySize;
        if (n < names.size())
            putEntry(at, names[n].dest, windows1252::fromUnicode(names[n].name));
        else
            putEntry(at, 0, QByteArray());
    }
    block.valid = true;
    return block;
}

bool firmwarefits(uint32_t version) {
    // The top byte takes no part in the comparison, so 0x01060000 counts as 0x60000 and fits. Both
    // limits are excluded: 0x51000 fails and 0x51001 passes.
    const uint32_t v = version & versionMask;
    return v > versionAbove && v < versionBelow;
}

std::vector<Station> collectstations(const IniDocument& setup, StatusFiles& status) {
    std::vector<Station> stations;
    for (int n = 1; n <= lastIndexEntry && static_cast<int>(stations.size()) < maxEntries; ++n) {
        const QString section = setupfile::readdevindex(setup, n);
        if (section == setupfile::indexEnd)
            break;
        if (setupfile::readsectiontyp(setup, section) < firstStationType)
            continue;
        const zvdevice device = setupfile::readdevice(setup, section);
        if (!TZV20Fkts::devaddrstring(static_cast<uint8_t>(device.devnr), device.typ, device.oben)
                 .startsWith(u'S'))
            continue;
        // The id has to be set before the read, as it is all that tells which device's record is
        // wanted. The status is read last, after the setup file alone has ruled out the other
        // devices.
        zvstatus2 record{};
        record.id = device.devnr;
        if (status.readstatus2(record) != ZvResult::Done || !firmwarefits(record.version))
            continue;
        stations.push_back({device.devnr, TZV20Fkts::devstring(device)});
    }
    return stations;
}

} // namespace stationprog
