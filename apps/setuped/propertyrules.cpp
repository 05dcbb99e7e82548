/*
 * Reads typed text as a number and brings it into the range its field can store; text that is no
 * number gets a default or is refused, depending on the field.
 */
#include "apps/setuped/propertyrules.h"

#include "shared/link/devicetypes.h"
#include "shared/model/deviceid.h"

#include <algorithm>

namespace propertyrules {

namespace {

constexpr int tenths = 10;
constexpr int stepLimit = 100;
constexpr int highestAddress = 120;
constexpr int fullTurn = 270;

} // namespace

std::optional<int> integer(const QString& text) {
    bool ok = false;
    // toInt also fails on a number too large for an int, so "3000000000" counts as no number.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

uint16_t distanceentry(const QString& text) {
    const int value = std::clamp(integer(text).value_or(0), 0, highestDistance);
    return static_cast<uint16_t>(value * tenths);
}

QString distancetext(uint16_t dist) { return QString::number(dist / tenths); }

int clampcoordinate(int value) { return std::clamp(value, -coordinateLimit, coordinateLimit); }

int snaprotation(int value) {
    // Integer division cuts toward zero: 359 gives 270 and -45 gives 0, while 360 stays 360 and
    // wraps below.
    int r = value / rotationStep * rotationStep;
    if (r > fullTurn)
        r = 0;
    if (r < 0)
        r = fullTurn;
    return r;
}

int updownentry(const QString& text, int increment, UpDownRange range) {
    // For rotations the range reaches one step past both ends on purpose: 270 + 90 gives 360,
    // which snaprotation turns to 0, and 0 - 90 gives -90, which becomes 270.
    return std::clamp(integer(text).value_or(0) + increment, range.low, range.high);
}

int stepentry(const QString& text) {
    const int step = integer(text).value_or(1);
    // Both ends give 100: a step below -100 turns forward again.
    if (step > stepLimit || step < -stepLimit)
        return stepLimit;
    return step;
}

int outputsatparent(uint8_t parenttyp) { return devicetypes::outputs(parenttyp); }

std::optional<uint8_t> addressentry(const QString& text, uint8_t oldaddress) {
    const std::optional<int> value = integer(text);
    if (!value || *value < 0 || *value > highestAddress)
        return std::nullopt;
    return static_cast<uint8_t>(*value | (oldaddress & diverterAddressBit));
}

} // namespace propertyrules
