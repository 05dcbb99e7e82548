/*
 * Builds two per-command indexes over the rule table at compile time and works out an event's
 * address and values from a telegram's bytes. The scanner asks eventRulesOf for a command's rows,
 * tests their conditions itself, and passes the selectors of the row that holds to eventAddress
 * and eventValue. Nothing here keeps state between telegrams, so conditions that depend on earlier
 * ones stay with the scanner.
 */
#include "apps/main/eventtable.h"

#include "shared/model/deviceid.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// A count of 0 means the command has no rows; first is then 0 and still forms a valid empty range.
struct RowRange {
    uint16_t first = 0;
    uint16_t count = 0;
};

using CommandIndex = std::array<RowRange, 256>;

// The rows of each command, looked up once per telegram. A command's rows stand together in
// the table, which the build checks.
constexpr CommandIndex buildIndex(TelegramSource source) {
    CommandIndex index{};
    for (std::size_t i = 0; i < std::size(eventtable::rules); ++i) {
        const EventRule& rule = eventtable::rules[i];
        if (rule.source != source)
            continue;
        RowRange& range = index[rule.command];
        // Only the first matching row sets the start, and later ones just raise the count: command
        // 29 has its plant rows at positions 5 to 8, which gives first 5 and count 4.
        if (range.count == 0)
            range.first = static_cast<uint16_t>(i);
        ++range.count;
    }
    return index;
}

// A range can only describe neighbouring rows. With a command's rows at positions 5 and 7, the
// range would be 5 and 6, taking in a foreign row and losing the last one; row 7 then fails this
// test and the build stops.
constexpr bool rowsStandTogether(TelegramSource source) {
    const CommandIndex index = buildIndex(source);
    for (std::size_t i = 0; i < std::size(eventtable::rules); ++i) {
        const EventRule& rule = eventtable::rules[i];
        const RowRange& range = index[rule.command];
        if (rule.source == source && (i < range.first || i >= range.first + range.count))
            return false;
    }
    return true;
}

static_assert(rowsStandTogether(TelegramSource::Plant));
static_assert(rowsStandTogether(TelegramSource::PcMessage));

constexpr CommandIndex plantIndex = buildIndex(TelegramSource::Plant);
constexpr CommandIndex pcIndex = buildIndex(TelegramSource::PcMessage);

// Each byte is widened before its shift, since a byte of 128 or more shifted by 24 as an int would
// reach the sign bit. Reads up to data[first + 3], so Be32D6 needs ten data bytes.
constexpr uint32_t be32(const canmsg20& t, int first) {
    return uint32_t{t.data[first]} << 24 | uint32_t{t.data[first + 1]} << 16 |
           uint32_t{t.data[first + 2]} << 8 | t.data[first + 3];
}

constexpr uint32_t word(uint8_t high, uint8_t low) { return uint32_t{high} << 8 | low; }

// Zone 3 with low byte 7 gives 3 * 256 + 7 = 775.
constexpr uint16_t zoneAnd(const canmsg20& t, uint8_t low) {
    return static_cast<uint16_t>(t.zone << 8 | low);
}

} // namespace

bool isBlockCommand(uint8_t command) {
    return std::find(std::begin(blockCommands), std::end(blockCommands), command) !=
           std::end(blockCommands);
}

std::span<const EventRule> eventRulesOf(TelegramSource source, uint8_t command) {
    // A command without rows gives subspan(0, 0), so callers can loop over the result without a
    // test.
    const RowRange range = (source == TelegramSource::Plant ? plantIndex : pcIndex)[command];
    return std::span<const EventRule>(eventtable::rules).subspan(range.first, range.count);
}

uint16_t eventAddress(EventAddress address, const canmsg20& t) {
    switch (address) {
    case EventAddress::Zone:
        return zoneAnd(t, 0);
    case EventAddress::ZoneSender:
        return zoneAnd(t, t.sender);
    case EventAddress::ZoneReceiver:
        return zoneAnd(t, t.receiver);
    case EventAddress::ZoneD2:
        return zoneAnd(t, t.data[2]);
    case EventAddress::ByteD1:
        return t.data[1];
    case EventAddress::IdD1D2:
        return static_cast<uint16_t>(word(t.data[1], t.data[2]));
    }
    return 0;
}

uint32_t eventValue(EventValue value, const canmsg20& t) {
    const uint8_t* d = t.data;
    switch (value) {
    case EventValue::Zero:
        return 0;
    case EventValue::One:
        return 1;
    case EventValue::D0:
        return d[0];
    case EventValue::D1:
        return d[1];
    case EventValue::D2:
        return d[2];
    case EventValue::D3:
        return d[3];
    case EventValue::D0D1:
        return word(d[0], d[1]);
    case EventValue::D1D0:
        return word(d[1], d[0]);
    case EventValue::D1D2:
        return word(d[1], d[2]);
    case EventValue::D1D4:
        return word(d[1], d[4]);
    case EventValue::D5D6:
        return word(d[5], d[6]);
    case EventValue::Be32D0:
        return be32(t, 0);
    case EventValue::Be32D1:
        return be32(t, 1);
    case EventValue::Be32D2:
        return be32(t, 2);
    case EventValue::Be32D3:
        return be32(t, 3);
    case EventValue::Be32D6:
        return be32(t, 6);
    case EventValue::AirExtra:
        // The added 256 tells a D2 of 0 from a missing one: length 3 with D2 = 0 gives 256, length
        // 2 gives 0.
        return t.length > 2 ? d[2] + 256u : 0u;
    case EventValue::StationKind:
        return d[0] == 128 && t.sender != ccAddress ? 129u : d[0];
    case EventValue::StationValue:
        switch (d[0]) {
        case 48:
        case 64:
        case 80:
        case 128:
            return word(d[1], d[2]);
        case 4:
            // The low byte comes first here, unlike in the cases above: D3 = 1 and D4 = 2 give
            // 513.
            return word(d[4], d[3]);
        default:
            return 0;
        }
    }
    return 0;
}
