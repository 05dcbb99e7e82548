/*
 * Turns cell text into bytes and groups in two steps: readCell sorts the text into number, no
 * number or too large, and the callers decide what each case means. Byte cells refuse what does
 * not fit, while a group is clamped to maxGroup.
 */
#include "apps/monitor/cellnumber.h"

#include "shared/services/inidocument.h"

#include <QRegularExpression>

namespace {

enum class Reading { Number, NoNumber, TooLarge };

struct CellValue {
    Reading reading = Reading::NoNumber;
    int64_t value = 0;
};

CellValue readCell(const QString& text) {
    int32_t value = 0;
    // The pattern is tried only after the parser has failed: "99999999999" becomes TooLarge, "abc"
    // NoNumber. The value beside either is only a filler, so callers must look at reading first.
    if (inivalue::toInteger(text, value))
        return {Reading::Number, value};
    // The parser refuses numbers beyond 32 bits; they are numbers all the same, just too large.
    static const QRegularExpression number(
        QStringLiteral("^[ \\t]*[+-]?(\\$[0-9A-Fa-f]+|0[xX][0-9A-Fa-f]+|[0-9]+)$"));
    return {number.match(text).hasMatch() ? Reading::TooLarge : Reading::NoNumber, 0};
}

std::optional<uint8_t> byteOf(const CellValue& cell) {
    switch (cell.reading) {
    case Reading::NoNumber:
        return 0;
    case Reading::TooLarge:
        return std::nullopt;
    case Reading::Number:
        break;
    }
    if (cell.value < 0 || cell.value > 255)
        return std::nullopt;
    return static_cast<uint8_t>(cell.value);
}

} // namespace

std::optional<uint8_t> cellByte(const QString& text) { return byteOf(readCell(text)); }

// "1F" is read as "0x1F" and gives 31, "#31" gives the same; "100" means 256 here and is refused.
std::optional<uint8_t> cellHexByte(const QString& text) {
    if (text.startsWith(u'#'))
        return cellByte(text.mid(1));
    return cellByte(QStringLiteral("0x") + text);
}

uint8_t cellGroup(const QString& text) {
    const CellValue cell = readCell(text);
    if (cell.reading == Reading::NoNumber)
        return 0;
    // Negative numbers also become maxGroup, not 0: "-1" and "51" both give 50.
    if (cell.reading == Reading::TooLarge || cell.value < 0 || cell.value > maxGroup)
        return maxGroup;
    return static_cast<uint8_t>(cell.value);
}
