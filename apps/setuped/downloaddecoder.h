#pragma once

#include "shared/model/blockrecord.h"
#include "shared/model/zvcc.h"
#include "shared/model/zvdevice.h"
#include "shared/model/zvuser.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The blocks a central control sends when the setup editor loads its configuration (kind 96)
// or its users (kind 97), decoded into the records of the setup file. Every field is read only
// when its byte lies inside its section and inside the block's length, so a short or damaged
// block never reads bytes that did not come with it.
namespace download {

// A section of a setup block: `position` is the index of its first payload byte in the block's
// data, `size` the payload size its header announces.
struct BlockSection {
    int position;
    int size;
};

inline constexpr int anySubId = 256;

// The section with the id and sub-id (a sub-id of 256 or more matches any); none when the chain
// of sections ends before it.
std::optional<BlockSection> FindBlockSection(const blockrecord& block, int id, int subid);
// True when the chain of sections from d1 on ends exactly at the block's last byte.
bool CheckSectionChain(const blockrecord& block);
// The editor's device type of a central control's station or diverter type code; -1 none.
int CCTypeToDeviceType(int code);
int DiverterTypeToDeviceType(int code);

enum class DecodeResult : uint8_t {
    Done = 0,
    RangeError = 1, // a section the record needs is missing, too short or out of the block
    Ignored = 2,    // the block holds nothing for this decoder
};

// The setup decoders change `record` by the block's payload. `record` is what the file holds
// for the node (or all 255 with its type when it holds nothing yet): the caller finds it by the
// node's section, which sectionfor tells before any field is changed.
//
// The central control's block: sections 16 and 17.
DecodeResult DecodeCCBlock(const blockrecord& block, uint8_t cc, zvCC& record);
// A zone block: section 19; its payload must reach the zone number (byte 33).
DecodeResult DecodeZoneBlock(const blockrecord& block, uint8_t cc, zvZone& record);
// The zone number of a zone block; none when the block does not hold it.
std::optional<uint8_t> zoneofblock(const blockrecord& block);
// A device block: sections 0 to 5, the chain ending at the block's end.
DecodeResult DecodeDeviceBlock(const blockrecord& block, uint8_t cc, zvdevice& record);
// The device id of a device block; none when the chain or section 0 is not as it must be.
std::optional<uint16_t> deviceofblock(const blockrecord& block);

// Users of a user block: entries of s bytes from d4 on, each starting as the default user.
struct UserBlock {
    std::vector<user> users;
    bool lengthmismatch = false; // the data after d3 is no whole number of entries
};
inline constexpr uint8_t userBlockMark = 32;
// An entry holds every field up to byte 35; a smaller entry size cannot carry a user.
inline constexpr int minUserEntry = 36;
using FindDevice = std::function<uint16_t(uint8_t cc, uint8_t address)>;
// Ignored when d0 is not 32; RangeError when the entry size is below 36.
DecodeResult DecodeUserBlock(const blockrecord& block, uint8_t cc, const FindDevice& finddevice,
                             UserBlock& result);

} // namespace download
