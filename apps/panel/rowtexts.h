#pragma once

#include "shared/model/transport.h"
#include "shared/model/zvdatetime.h"
#include "shared/model/zvstatus.h"
#include "shared/services/tcolor.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The grid columns that the panel fills (of 41 in each grid).
inline constexpr int panelColumns = 27;
inline constexpr int panelGridColumns = 41;
namespace panelcol {
inline constexpr int error = 17;
inline constexpr int status = 18;
inline constexpr int kind = 20;
inline constexpr int repeat = 22;
inline constexpr int cancel = 23;
inline constexpr int confirm = 24;
inline constexpr int duration = 25;
inline constexpr int countdown = 26;
} // namespace panelcol

// The two ends of a cell's gradient.
struct Gradient {
    TColor from = TColor::white;
    TColor to = TColor::white;
    friend bool operator==(const Gradient&, const Gradient&) = default;
};

// Index into the status icons (0 .. 7), and whether column 18 turns orange.
struct StatusIcon {
    int index = 0;
    bool orange = false;
    friend bool operator==(const StatusIcon&, const StatusIcon&) = default;
};

enum class ConfirmBox : uint8_t { None, Empty, Ticked };

// One rendered row.
struct PanelRow {
    std::array<QString, panelColumns> text;
    Gradient row;
    std::optional<Gradient> errorcell;  // column 17 when the record carries an error number
    std::optional<Gradient> statuscell; // column 18 when its icon is orange
    StatusIcon statusicon;
    int kindicon = 0;
    bool repeatbutton = false; // column 22: command 29
    bool cancelbutton = false; // column 23: "X"
    ConfirmBox confirm = ConfirmBox::None;
};

// What a row needs beyond its record.
struct RowContext {
    bool extconfirm = false;
    ZvDateTime now = 0;
    std::function<QString(int32_t)> devname;
    // The status record of the device, when it can be read.
    std::function<std::optional<zvstatus>(uint16_t)> readstatus;
};

// Texts of stored times: "" for 0, the time alone below one day, the date alone for a whole
// number of days, else the short date and the time with seconds.
QString datetimetext(ZvDateTime value);
QString timetext(ZvDateTime value);
// Columns 15 and 16: the time of day on the first stamp's day, "(+d) time" one day after it or
// before it, the whole date-time two or more days later.
QString relativetimetext(ZvDateTime value, ZvDateTime first);
// Column 25: "mm:ss" below one hour, "hh'h':mm'min'" up to a day, "Nd" before that beyond.
QString durationtext(double days);
// Column 26: minutes and seconds of a countdown given in seconds; "" for 0.
QString countdowntext(uint16_t seconds);
QString errorcell(int16_t error);
StatusIcon statusicon(const transport& record);
int kindicon(uint8_t kind);
// Whether the device status shows the job slot of the record cleared since the transport began.
bool slotcleared(const zvstatus& status, const transport& record);
PanelRow fillpanelrow(const transport& record, const RowContext& context);
