#pragma once

#include <QStringList>

#include <cstdint>

class DeviceCache;
class TLanguage;

// How the user table shows each field of a user and reads it back from the cell. A text that
// is not a number gives the field's value for nothing chosen (255, 65535 or -1), as does a
// number too large for its field.
namespace usersrules {

// High byte 252: "Z" and the zone (low 12 bits); 253: "Z", the zone (bits 12..23) and "W",
// the group (low 12 bits), both with three digits; anything else the number in hexadecimal.
QString desttext(int32_t dest);
// "ZzzzWggg" a zone and group, "Zzzz" a zone (digits that do not read give 4095), anything
// else a hexadecimal number of up to eight digits; -1 when it does not read (an empty cell).
int32_t parsedest(const QString& text);

// The station of the user's central control with that device id, by its name in the cache
// (the last entry when several match); none: "---" for an id whose address has bit 7 set,
// else "Z??? S" and the address.
QString stationname(uint16_t device, uint8_t cc, const DeviceCache& cache);

// "M0".."M9", else "---".
QString mztext(uint8_t mz);
uint8_t parsemz(const QString& text);
// The text of the lowest set bit, "---" for 255 or none.
QString mzstoptext(uint8_t mzstop, const TLanguage& language);
uint8_t parsemzstop(const QString& text, const TLanguage& language);
// 64, 1, 2 and 4 by their texts, else "---".
QString umlgrundtext(uint8_t umlgrund, const TLanguage& language);
uint8_t parseumlgrund(const QString& text, const TLanguage& language);
// At least six hexadecimal digits; "---" when the low 24 bits are all set.
QString umlzieltext(int32_t umlziel);
int32_t parseumlziel(const QString& text);
// Two digits at least, "---" for 255 (destination group, speed, priority, group).
QString bytetext(uint8_t value);
uint8_t parsebyte(const QString& text);
// Four digits at least, "---" for 65535.
QString accesstext(uint16_t access);
uint16_t parseaccess(const QString& text);
// The receive security modes 1..6 by their texts, else "---".
QString secrectext(uint8_t secrec, const TLanguage& language);
uint8_t parsesecrec(const QString& text, const TLanguage& language);

// What the pick list of a column with fixed choices offers besides "---": every text its show
// function above can give, in order. None for the other columns.
QStringList fixedchoices(int column, const TLanguage& language);

} // namespace usersrules
