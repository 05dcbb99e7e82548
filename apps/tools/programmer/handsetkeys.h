#pragma once

#include <array>
#include <cstdint>
#include <optional>

// What the handset sends for a key of the keyboard or a point of its keypad picture: the codes
// the hand-held unit sends for the same keys.
namespace handsetkeys {

// The hot zones of the keypad picture; picture n shows zone n lit.
enum class KeypadZone : uint8_t {
    None = 0,
    Up = 1,
    Down = 2,
    Left = 3,
    Right = 4,
    Enter = 5,
    Escape = 6,
};
inline constexpr int keypadZoneCount = 7;

// A hot zone as a rectangle of keypad pixels, edges included. The right arrow reaches past the
// 175 pixels of the keypad, so it ends at the keypad's edge.
struct KeypadArea {
    KeypadZone zone;
    int left;
    int top;
    int right;
    int bottom;
};

inline constexpr std::array<KeypadArea, 6> keypadAreas{{
    {KeypadZone::Left, 3, 46, 44, 171},
    {KeypadZone::Right, 126, 46, 229, 124},
    {KeypadZone::Up, 46, 3, 124, 44},
    {KeypadZone::Down, 46, 126, 124, 171},
    {KeypadZone::Enter, 46, 46, 124, 84},
    {KeypadZone::Escape, 46, 86, 124, 124},
}};

inline constexpr uint8_t activationKey = 58; // ":", sent when a zone is taken over

// The hot zone at a keypad pixel; None between the keys.
KeypadZone keypadzone(int x, int y);
// None sends nothing.
std::optional<uint8_t> keypadcode(KeypadZone zone);
// Keys that type no character: the cursor keys, Delete and Shift (Qt::Key values).
std::optional<uint8_t> keydowncode(int qtKey);
// A typed character: its low eight bits, with "a" to "z" sent as capitals and "-" as "+".
uint8_t keypresscode(char16_t character);

} // namespace handsetkeys
