/*
 * Translates key presses into bar commands and a settings change mask into follow-ups. Both
 * functions only compute an answer; carrying it out is left to the caller.
 */
#include "apps/main/frontendkeys.h"

#include "shared/link/properties.h"

std::optional<FrontEndCommand> frontEndKey(int key, Qt::KeyboardModifiers modifiers) {
    // Other modifiers, such as the keypad flag, are dropped so that they cannot block a key.
    // Control is kept although no command uses it, which makes Ctrl+F2 match nothing.
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_F2:
            return FrontEndCommand::History;
        case Qt::Key_F3:
            return FrontEndCommand::Programmer;
        case Qt::Key_F4:
            return FrontEndCommand::PlantView;
        case Qt::Key_F5:
            return FrontEndCommand::Monitor;
        case Qt::Key_F6:
            return FrontEndCommand::Counter;
        default:
            return std::nullopt;
        }
    }
    if (mods == Qt::ShiftModifier && key == Qt::Key_F11)
        return FrontEndCommand::ConfirmAll;
    if (mods == Qt::ShiftModifier && key == Qt::Key_F12)
        return FrontEndCommand::CCUpdate;
    if (mods == Qt::AltModifier && key == Qt::Key_F4)
        return FrontEndCommand::Close;
    return std::nullopt;
}

// The two bits are tested independently, so one save can set both flags.
SettingsFollowUp settingsFollowUp(uint16_t changes) {
    return {(changes & linkSettingsChanged) != 0, (changes & otherSettingsChanged) != 0};
}
