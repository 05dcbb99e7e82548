#pragma once

#include "shared/model/canmsg20.h"
#include "shared/plant/blockevents.h"

#include <cstdint>
#include <span>

// The event types of the event files, by what each one reports.
enum ZvEventType : uint8_t {
    evErrorEntry = 0,     // command 10: a device reports an entry of its error list
    evErrorGone = 1,      // command 29 with D1 = 0: an entry of the error list is gone
    evTransportStart = 2, // command 150
    evCcToDevice = 3,     // command 5 of the central control to a device
    evTransportDone = 4,  // command 151, with the TAN
    evCurrentDevice = 5,  // command 8, or command 155 with D0 = 68
    evErrorCode = 6,      // command 152
    evAirState = 7,       // command 50
    evSendPlace = 8,      // command 20 with D0 bit 4
    evStationReport = 9,  // command 55
    evCommand81 = 10,     // command 81
    evZoneState = 11,     // command 71 whose state differs from the zone's previous one
    evTanAssigned = 14,   // command 16 of the central control to all devices
    // The events of completed blocks, which the block transfer writes: one numbering for both.
    evBlockOther = blockevents::otherBlock,
    evBlockTransport1 = blockevents::transportBlock1,
    evBlockTransport2 = blockevents::transportBlock2,
    evArrivalMail = 18, // command 165 of the central control to all devices
    evBlockSetup = blockevents::setupBlock,
    evBlockUsers = blockevents::userBlock,
    evSwitchReport = 21, // command 155 with D0 = 64 or 65
    evBlockTransport3 = blockevents::transportBlock3,
    evReportedTan = 23,    // command 29 with D1 = 16
    evReportToDevice = 24, // command 29 with D1 = 1
    evReportValue = 25,    // command 29 with D1 = 2
    evCounter = 26,        // command 140
    evConfirm = 27,        // PC message 155 with D0 = 0
    evTransportCode = 28,  // command 155 with D0 = 97
    evDeviceValue = 29,    // PC message 155 with D0 = 1
};

// Where a telegram comes from: the plant, or a program of the PC that put a message into the log.
enum class TelegramSource : uint8_t { Plant, PcMessage };

// What a telegram must show for its row to write an event. The last three depend on what the
// scanner saw before and are decided by it.
enum class EventCondition : uint8_t {
    Always,
    FromCc,     // sender 0
    CcToAll,    // sender 0 and receiver 255
    D0Bit4,     // D0 has bit 4 (value 16)
    ReportKind, // D1 equals arg; a telegram of length 1 counts as D1 = 0
    D0Is,       // D0 equals arg
    D0IsPair,   // D0 equals arg or arg + 1
    ZoneStateChanged,
    NotSuppressed,
    SecondReport,
};

// The event's address. Zone is the telegram's zone in the high byte.
enum class EventAddress : uint8_t {
    Zone,         // zone, 0
    ZoneSender,   // zone, sender
    ZoneReceiver, // zone, receiver
    ZoneD2,       // zone, D2
    ByteD1,       // D1 alone, no zone
    IdD1D2,       // D1 in the high byte, D2 in the low
};

// What a value of the event is made of. Dn is data byte n, DaDb is Da * 256 + Db, Be32Dn the
// big-endian number of Dn to Dn+3.
enum class EventValue : uint8_t {
    Zero,
    One,
    D0,
    D1,
    D2,
    D3,
    D0D1,
    D1D0,
    D1D2,
    D1D4,
    D5D6,
    Be32D0,
    Be32D1,
    Be32D2,
    Be32D3,
    Be32D6,
    AirExtra,     // D2 + 256 when the length is above 2, else 0
    StationKind,  // D0, but 129 when D0 is 128 and the sender is not 0
    StationValue, // D1D2 when D0 is 48, 64, 80 or 128; D4 * 256 + D3 when D0 is 4; else 0
};

// One row: a telegram of `command` from `source` that meets `condition` (with `arg`) becomes an
// event of `type`. A command has at most one row that holds for a telegram.
struct EventRule {
    TelegramSource source;
    uint8_t command;
    EventCondition condition;
    uint8_t arg;
    ZvEventType type;
    EventAddress address;
    EventValue value1;
    EventValue value2;
};

// The one table of the events that telegrams make. The first scanner writes by it, and the
// event types above name its rows for the readers of the events.
namespace eventtable {

using enum TelegramSource;
using enum EventCondition;
using enum EventAddress;
using enum EventValue;

inline constexpr EventRule rules[] = {
    {Plant, 5, FromCc, 0, evCcToDevice, ZoneReceiver, D0, Zero},
    {Plant, 8, NotSuppressed, 0, evCurrentDevice, ZoneSender, D0, One},
    {Plant, 10, Always, 0, evErrorEntry, ZoneSender, D0D1, D2},
    {Plant, 16, CcToAll, 0, evTanAssigned, Zone, Be32D2, Zero},
    {Plant, 20, D0Bit4, 0, evSendPlace, ZoneSender, D0, Zero},
    {Plant, 29, ReportKind, 0, evErrorGone, ZoneSender, D0, Zero},
    {Plant, 29, ReportKind, 1, evReportToDevice, ZoneReceiver, Zero, Zero},
    {Plant, 29, ReportKind, 2, evReportValue, ZoneSender, Be32D2, Zero},
    {Plant, 29, ReportKind, 16, evReportedTan, ZoneSender, Be32D2, Zero},
    {Plant, 50, Always, 0, evAirState, Zone, D0, AirExtra},
    {Plant, 55, Always, 0, evStationReport, ZoneSender, StationKind, StationValue},
    {Plant, 71, ZoneStateChanged, 0, evZoneState, Zone, D0, Zero},
    {Plant, 81, Always, 0, evCommand81, ZoneSender, Zero, Zero},
    {Plant, 140, Always, 0, evCounter, ZoneReceiver, D1D0, Be32D2},
    {Plant, 150, Always, 0, evTransportStart, Zone, D0D1, Be32D2},
    {Plant, 151, Always, 0, evTransportDone, Zone, Be32D1, Zero},
    {Plant, 152, Always, 0, evErrorCode, Zone, D0, Zero},
    {Plant, 155, D0IsPair, 64, evSwitchReport, ZoneSender, D1, Zero},
    {Plant, 155, SecondReport, 68, evCurrentDevice, ZoneD2, D3, D1D4},
    {Plant, 155, D0Is, 97, evTransportCode, ZoneSender, Be32D1, D5D6},
    {Plant, 165, CcToAll, 0, evArrivalMail, Zone, Be32D0, Zero},
    {PcMessage, 155, D0Is, 0, evConfirm, ByteD1, Be32D2, Be32D6},
    {PcMessage, 155, D0Is, 1, evDeviceValue, IdD1D2, Be32D3, Zero},
};

} // namespace eventtable

// Telegrams of the blocks (start, data, end, reply) go whole to the block transfer, which writes
// the events of completed blocks itself.
inline constexpr uint8_t blockCommands[] = {200, 202, 206, 208};

bool isBlockCommand(uint8_t command);

// The rows of a command from a source, in table order; empty for a command that makes no event.
std::span<const EventRule> eventRulesOf(TelegramSource source, uint8_t command);

uint16_t eventAddress(EventAddress address, const canmsg20& telegram);
uint32_t eventValue(EventValue value, const canmsg20& telegram);
