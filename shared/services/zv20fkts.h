#pragma once

#include "shared/model/zvdevice.h"
#include "shared/model/zvstatus.h"
#include "shared/services/tcolor.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// What a grid cell or message line shows for a status value: the text and the two ends of the
// cell's colour gradient.
struct CellText {
    QString text;
    TColor startcolour = TColor::white;
    TColor endcolour = TColor::white;
};

// The small conversions and display texts every program shares. It keeps no state; the texts
// come from the loaded language table.
class TZV20Fkts {
  public:
    // The text read as a hexadecimal number without prefix; 0 when it is not one (a "0x" of its
    // own included). Eight digits wrap into the sign, as the serial line's words do.
    static int32_t hextoint(const QString& text);
    // Two BCD digits for 0..99, as the plant's clock telegrams carry the date and time.
    static constexpr uint8_t tobcd(int value) {
        return static_cast<uint8_t>(value / 10 * 16 + value % 10);
    }
    // The other way, as the central controls send dates and times: value read as eight 4-bit
    // decimal digits, units in the lowest nibble, summed with the digit weights. error becomes
    // true when a nibble is above 9 (that nibble still counts with its value 10..15); it is never
    // cleared here, so one flag can collect the verdict over several values.
    // 0x1234 gives 1234; 0x1A gives 20 with error set.
    static int32_t bcdtoint(uint32_t value, bool& error);
    // Zeros go in front of the whole text, so -5 at width 3 reads "0-5".
    static QString inttostrfill(int32_t value, int width);

    static QByteArray unicodetoutf8(const QString& text);
    static QString utf8tounicode(const QByteArray& bytes);

    // Short name of a device address. Callers that hold the word "zone << 8 | oben" pass its
    // low byte.
    static QString devaddrstring(uint8_t address, uint8_t devicetype, uint8_t oben);
    static QString devstring(const zvdevice& device);

    // False, with " " on white, for the central control and the zone head, which have no row of
    // their own in the device state window.
    static bool statustext(const zvstatus& status, uint8_t mask, CellText& cell);
    static bool statustext2(const zvstatus& status, uint8_t mask, CellText& cell);
    static CellText flagtext(uint8_t flag);

    static QString errortext(int16_t error);
    static QString fahrttext(uint8_t kind);
};
