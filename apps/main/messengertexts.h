#pragma once

#include "shared/model/transport.h"
#include "shared/model/zvdevice.h"
#include "shared/model/zvstatus.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TSetup;

// The texts of the messenger's mails, built from the loaded language table and the setup in
// memory. Nothing here reads a file or sends anything.
namespace messengertexts {

// Upper-case digits without leading zeros; a negative number shows its eight digits.
QString hex(int32_t value);

// "Error# " and the code, for the codes 7 to 31 followed by ":   " and the code's text.
QString zoneerrortext(uint16_t code);

// The destination number that names the contact person of a diverter: FD, the zone in three
// hexadecimal digits, the diverter number (the address without bit 7) in three.
int32_t diverterContactNumber(uint8_t zone, uint8_t diverterNumber);

// Subjects: the plant's mail text (text 830 when the settings give none), then the kind.
QString zoneErrorSubject(const QString& errormailtxt);
QString deviceErrorSubject(const QString& errormailtxt);
QString arrivalSubject();

// The line of a zone head in the error state.
QString zoneErrorLine(int zone, const zvstatus2& status2);
// The line of a device in error.
QString deviceErrorLine(const zvdevice& device, const zvstatus& status);
// The record standing for a device in error that the setup does not know.
zvdevice unknownDevice(uint16_t id);

// Name, phone, e-mail and comment of the user responsible for a device: the user at a station,
// the contact person of a diverter.
QStringList deviceContactLines(const zvdevice& device, const TSetup& setup);

// The body lines of the arrival mail to the user of one stage (0 to 2, above 2 taken as 2); the
// subject is its first line.
QStringList arrivalLines(const transport& record, const TSetup& setup);

// The destination number whose user a stage notifies: offset 32, 36 or 40 of the transport.
int32_t stageDestination(const transport& record, int stage);

} // namespace messengertexts
