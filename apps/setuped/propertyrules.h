#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The rules by which the property form turns what the user types into stored values. Plain
// functions, so that every limit is pinned without a window.
namespace propertyrules {

// A whole decimal number with an optional sign; nothing for any other text ("", "-", "abc").
std::optional<int> integer(const QString& text);

// The distance is stored in tenths and shown in whole units: what is typed (0 when it is no
// number) is clamped to what a 16-bit field holds in tenths, so the field shows again what was
// typed.
inline constexpr int highestDistance = 6553;
uint16_t distanceentry(const QString& text);
QString distancetext(uint16_t dist);

// Coordinates of the 3D page stay within -1000..1000.
inline constexpr int coordinateLimit = 1000;
int clampcoordinate(int value);

// A rotation snaps down to a quarter turn toward zero; past 270 it wraps to 0, below 0 it
// becomes 270.
int snaprotation(int value);
// Wheel and up-down buttons move a rotation by a quarter turn.
inline constexpr int rotationStep = 90;

// An up-down button moves the number in its edit (0 when it holds none) by the increment, within
// the button's range; the edit's own rule then applies to the result.
struct UpDownRange {
    int low;
    int high;
};
inline constexpr UpDownRange coordinateRange{-coordinateLimit, coordinateLimit};
inline constexpr UpDownRange rotationRange{-rotationStep, 4 * rotationStep};
int updownentry(const QString& text, int increment, UpDownRange range);

// The step of the up-down buttons and the wheel: 1 when the text is no number, and anything
// beyond -100..100 becomes 100.
int stepentry(const QString& text);

// How many outputs a parent of the type offers when the user picks a child's output: the
// device's own, so a zone or a blower offers none here.
int outputsatparent(uint8_t parenttyp);

// The device number the user typed, with the diverter bit of the old address kept; nothing when
// it is no number or outside 0..120.
std::optional<uint8_t> addressentry(const QString& text, uint8_t oldaddress);

} // namespace propertyrules
