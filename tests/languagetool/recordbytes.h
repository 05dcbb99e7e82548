#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// A 156-byte language record written out field by field, little-endian, as another program
// would expect it on disk; tests compare files against it without going through the codec.
inline QByteArray recordBytes(uint16_t number, uint8_t language, const QByteArray& location,
                              const QString& text, uint16_t testvalue = 0) {
    QByteArray bytes(156, '\0');
    bytes[0] = char(number & 0xFF);
    bytes[1] = char(number >> 8);
    bytes[2] = char(language);
    bytes.replace(3, location.size(), location);
    bytes[34] = char(testvalue & 0xFF);
    bytes[35] = char(testvalue >> 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        bytes[36 + 2 * i] = char(unit & 0xFF);
        bytes[37 + 2 * i] = char(unit >> 8);
    }
    bytes.resize(156);
    return bytes;
}

inline qsizetype recordOffset(int language, int number) {
    return (qsizetype(language) * 2048 + number) * 156;
}
