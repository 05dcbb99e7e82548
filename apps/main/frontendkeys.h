#pragma once

#include <Qt>

#include <optional>

// What the front-end bar does for a key, a button or a menu entry.
enum class FrontEndCommand {
    History,     // StartProgram 1
    Programmer,  // StartProgram 3, behind the password gate
    PlantView,   // StartProgram 5
    Monitor,     // StartProgram 2
    SetupEditor, // StartProgram 4, behind the password gate
    CCUpdate,    // StartProgram 8
    Counter,     // show the counter window
    ConfirmAll,  // mass confirm after the question
    Close,       // close the system after confirmation
    Settings,
    ShowGateway,
    About,
};

// The bar's keys: F2 to F6, Shift+F11, Shift+F12 and Alt+F4 (which closes the system, not just
// the bar). Every other key, F11 and F12 without Shift among them, does nothing.
std::optional<FrontEndCommand> frontEndKey(int key, Qt::KeyboardModifiers modifiers);

// What a save of the settings dialog asks of the bar (bits of properties::changes).
struct SettingsFollowUp {
    bool askRestart = false;  // the plant link's settings changed: offer the restart
    bool changedNote = false; // other settings changed
};
SettingsFollowUp settingsFollowUp(uint16_t changes);
