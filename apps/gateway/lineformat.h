#pragma once

#include "shared/model/canmsg20.h"
#include "shared/model/zvdatetime.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// The ASCII-hex line that central controls and the PC exchange on a serial line, and its mapping
// onto the telegram record. No other part of the suite knows this format.

// Bit of a zone's line options: lines to the zone go out in the short form (no length byte, no
// trailer, no kind).
inline constexpr uint8_t zv13ShortLineForm = 0x02;
// Command that extended block-data lines of kinds 8 and 9 stand for.
inline constexpr uint8_t canCommandBlockData = 202;

// One received line, CR included, to a record: bytes 5-13, the data and the time are set, bytes
// 0-4 are left 0 for the caller. A line without its CR (a cut-off fragment) is damaged and marked
// so. Characters the line does not have, and pairs that are no hexadecimal number, read as 0;
// nothing outside the line is read. lineError: the port reported a line error since its previous
// line. arrival: when the line's last character arrived, the record's time.
canmsg20 parseline(QByteArrayView line, bool lineError, ZvDateTime arrival);

// Brings a parsed extended line into the general record shape by its kind. The record's zone must
// already be the port's zone, since all kinds but 8, 9 and 10 may replace it by the zone they
// carry.
void applyExtendedKind(canmsg20& m);

// What the receive path makes of one line of a port: parsed, stamped with the port's zone and,
// for an extended line, rewritten by its kind.
canmsg20 decodeReceivedLine(QByteArrayView line, bool lineError, uint8_t portZone,
                            ZvDateTime arrival);

// The line that carries the record, CR included; zoneLineOptions is the zone's zv13zone value.
// Empty when the record's form cannot carry it (more data bytes than the form holds, or a kind-8
// block-data record without data): such a record must not be written at all.
QByteArray buildline(const canmsg20& m, uint8_t zoneLineOptions);
