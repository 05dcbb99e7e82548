#pragma once

#include <QString>

#include <cstdint>

// Numbers typed into the settings dialog.

// A serial port or central-control number of the zone grid, blanks around it ignored: empty or
// no number counts as 0; a number outside 0 to 255 is refused rather than cut to its low 8 bits,
// which would name some other port or central control.
struct ZoneCellValue {
    uint8_t value = 0;
    bool refused = false;
};
ZoneCellValue zoneCellValue(const QString& text);

// The SMTP port: 25 when the text is no number.
int32_t smtpPortValue(const QString& text);
// The transport time limit in minutes: 0 when the text is no number.
int32_t timeLimitValue(const QString& text);
