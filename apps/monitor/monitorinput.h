#pragma once

#include <Qt>

#include <optional>

// What a key does in the monitor's main window, which sees every key before its controls.
enum class MonitorKeyAction : uint8_t {
    Close,
    PageUp,    // "PG -"
    RowUp,     // "-"
    PageDown,  // "PG+"
    RowDown,   // "+"
    Now,       // "NOW"
    NowOnline, // "NOW", then online mode on
};

// Nothing for keys the window leaves to its controls: every other key, and Up and Down while a
// date picker has the focus.
std::optional<MonitorKeyAction> monitorKeyAction(int key, Qt::KeyboardModifiers modifiers,
                                                 bool datePickerFocused);

// The wheel catcher: a vertical bar 0 to 30 that rests at 15 and takes the mouse wheel while it
// has the focus. Each position away from the rest is one row up (below 15) or down (above), and
// the bar is moved one position back, which comes round again until it rests.
class WheelCatcher {
  public:
    static constexpr int minimum = 0;
    static constexpr int maximum = 30;
    static constexpr int rest = 15;

    struct Step {
        bool up; // "-" when true, "+" otherwise
        int nextPosition;
    };
    static std::optional<Step> step(int position) {
        if (position < rest)
            return Step{true, position + 1};
        if (position > rest)
            return Step{false, position - 1};
        return std::nullopt;
    }
};
