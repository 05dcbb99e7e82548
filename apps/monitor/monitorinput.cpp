/*
 * Maps a key press to a window action without touching any window state. Shift turns the page keys
 * into row steps and End into the online variant; other modifiers are not looked at.
 */
#include "apps/monitor/monitorinput.h"

std::optional<MonitorKeyAction> monitorKeyAction(int key, Qt::KeyboardModifiers modifiers,
                                                 bool datePickerFocused) {
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Escape:
        return MonitorKeyAction::Close;
    case Qt::Key_PageUp:
        return shift ? MonitorKeyAction::RowUp : MonitorKeyAction::PageUp;
    case Qt::Key_PageDown:
        return shift ? MonitorKeyAction::RowDown : MonitorKeyAction::PageDown;
    case Qt::Key_End:
        return shift ? MonitorKeyAction::NowOnline : MonitorKeyAction::Now;
    case Qt::Key_Up:
        // The arrows stay with a focused date picker, whereas Escape, End and the page keys act on
        // the window even then.
        if (datePickerFocused)
            return std::nullopt;
        return MonitorKeyAction::RowUp;
    case Qt::Key_Down:
        if (datePickerFocused)
            return std::nullopt;
        return MonitorKeyAction::RowDown;
    default:
        return std::nullopt;
    }
}
