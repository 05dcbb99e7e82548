#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>

// Windows-1252, the 8-bit code page of the plant PCs: the one table the whole suite reads and
// writes 8-bit texts with (old ini files, the location names of the language table, the
// firmware include files of the language tool).
namespace windows1252 {

// Every byte has a character: the five bytes the code page leaves unassigned map to the control
// characters of the same number, as Windows itself does.
QChar toUnicode(uint8_t byte);
QString toUnicode(QByteArrayView bytes);

// A character the code page cannot hold becomes '?' (one for a surrogate pair), and
// `unmappable` (when given) counts them, so that callers can say which text lost characters.
QByteArray fromUnicode(QStringView text, qsizetype* unmappable = nullptr);

} // namespace windows1252
