#include "shared/link/settingsinput.h"

#include "shared/services/inidocument.h"

#include <QRegularExpression>

namespace {

constexpr int32_t defaultSmtpPort = 25;

int32_t numberOr(const QString& text, int32_t fallback) {
    int32_t value = 0;
    return inivalue::toInteger(text, value) ? value : fallback;
}

// Digits that do not fit 32 bits are a number all the same, only far too large.
bool isLongNumber(const QString& text) {
    static const QRegularExpression digits(
        QStringLiteral("^[+-]?([0-9]+|(\\$|0[xX])[0-9A-Fa-f]+)$"));
    return digits.match(text).hasMatch();
}

} // namespace

ZoneCellValue zoneCellValue(const QString& typed) {
    // Blanks around a number are a slip of the keyboard, not a different number.
    const QString text = typed.trimmed();
    int32_t value = 0;
    if (!inivalue::toInteger(text, value))
        return {0, isLongNumber(text)};
    if (value < 0 || value > 255)
        return {0, true};
    return {uint8_t(value), false};
}

int32_t smtpPortValue(const QString& text) { return numberOr(text, defaultSmtpPort); }

int32_t timeLimitValue(const QString& text) { return numberOr(text, 0); }
