/*
 * Translates keypad clicks and keyboard input into one-byte key codes. A click is resolved to a
 * keypad zone first and then to a code; keyboard input comes in either as a Qt key, for the
 * arrows, Delete and Shift, or as a character.
 */
#include "apps/tools/programmer/handsetkeys.h"

#include <Qt>

namespace handsetkeys {

namespace {

constexpr uint8_t codeDown = '2';
constexpr uint8_t codeUp = '8';
constexpr uint8_t codeLeft = '4';
constexpr uint8_t codeRight = '6';
constexpr uint8_t codeDelete = 8;
constexpr uint8_t codeShift = 15;
constexpr uint8_t codeEnter = 13;
constexpr uint8_t codeEscape = 27;

} // namespace

KeypadZone keypadzone(int x, int y) {
    KeypadZone found = KeypadZone::None;
    // Edges count as inside, and the loop runs to the end, so where areas overlap the later entry
    // wins.
    for (const KeypadArea& area : keypadAreas)
        if (x >= area.left && x <= area.right && y >= area.top && y <= area.bottom)
            found = area.zone;
    return found;
}

std::optional<uint8_t> keypadcode(KeypadZone zone) {
    switch (zone) {
    case KeypadZone::Up:
        return codeUp;
    case KeypadZone::Down:
        return codeDown;
    case KeypadZone::Left:
        return codeLeft;
    case KeypadZone::Right:
        return codeRight;
    case KeypadZone::Enter:
        return codeEnter;
    case KeypadZone::Escape:
        return codeEscape;
    case KeypadZone::None:
        break;
    }
    return std::nullopt;
}

std::optional<uint8_t> keydowncode(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Down:
        return codeDown;
    case Qt::Key_Up:
        return codeUp;
    case Qt::Key_Left:
        return codeLeft;
    case Qt::Key_Right:
        return codeRight;
    case Qt::Key_Delete:
        return codeDelete;
    case Qt::Key_Shift:
        return codeShift;
    // Enter and Escape have no case here; as characters 13 and 27 they pass through keypresscode
    // unchanged and give the same codes as the keypad.
    default:
        break;
    }
    return std::nullopt;
}

uint8_t keypresscode(char16_t character) {
    if (character >= u'a' && character <= u'z')
        character = static_cast<char16_t>(character - u'a' + u'A');
    else if (character == u'-')
        character = u'+';
    // Only the low byte is kept: 'a' arrives here as 'A' and gives 65, while U+20AC gives 0xAC.
    return static_cast<uint8_t>(character & 0xFF);
}

} // namespace handsetkeys
