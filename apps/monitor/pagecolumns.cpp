/*
 * Turns a row of the page engine into the cells of the grid, and supplies the column headings and
 * the date and time texts. Rows without a telegram are settled first; for a filled row the row
 * colour goes under all cells and single cells are then overwritten, so a later step wins over an
 * earlier one. Everything shown comes from the record and the decoded entry kept in the row; the
 * log is not read here.
 */
#include "apps/monitor/pagecolumns.h"

#include "shared/services/zv20fkts.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t flagLongFrame = 0x01;
constexpr uint8_t flagMarkX = 0x02;
constexpr uint8_t flagFaulty = 0x80;
constexpr uint8_t anyDeviceType = 255;

QString hexByte(uint8_t value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString dateText(const QLocale& locale, const QDate& date) {
    return locale.toString(date, logDateFormat(locale));
}

QString timeText(const QLocale& locale, const QTime& time) {
    // The long format has the seconds a telegram's time needs; the time zone it may add does not
    // belong to a log time.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    // A format such as "h:mm:ss AP t" loses its "t". The match is replaced by a blank, not by
    // nothing, so that parts on either side of it stay apart; the trim removes a blank left at an
    // end.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.replace(zone, QStringLiteral(" "));
    return locale.toString(time, format.trimmed());
}

GridCell cell(QString text, TColor background, TColor font = monitorcolour::black) {
    return GridCell{std::move(text), background, font, false};
}

} // namespace

QString logDateFormat(const QLocale& locale) {
    // The test for "yyyy" is needed because the replacement would double a year that already has
    // four digits; "dd.MM.yy" becomes "dd.MM.yyyy".
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A log reaches over years; a two-digit year would read ambiguously.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

const std::array<PageColumn, pageColumnCount>& pageColumns() {
    static const std::array<PageColumn, pageColumnCount> columns{{
        {u"Zone", 30},  {u"Send", 40},   {u"", 23},      {u"Rec.", 40}, {u"MSG", 150}, {u"D0", 23},
        {u"D1", 23},    {u"D2", 23},     {u"D3", 23},    {u"D4", 23},   {u"D5", 23},   {u"D6", 23},
        {u"D7", 23},    {u"D8", 23},     {u"D9", 23},    {u"FT", 15},   {u"P", 15},    {u"ct", 30},
        {u"Time", 130}, {u"IFTime", 60}, {u"Count", 50}, {u"Buf", 30},
    }};
    return columns;
}

QString logTimeText(ZvDateTime time) {
    const QLocale locale;
    const QDateTime when = toQDateTime(time);
    // The whole part counts days and the fraction is the time of day: 0.25 shows a time, 40000.0 a
    // date and 40000.25 both.
    if (time < 1.0)
        return timeText(locale, when.time());
    if (time == std::floor(time))
        return dateText(locale, when.date());
    return dateText(locale, when.date()) + u' ' + timeText(locale, when.time());
}

std::array<GridCell, pageColumnCount> pageRowCells(const PageRow& row) {
    std::array<GridCell, pageColumnCount> cells;
    if (row.state == PageRowState::Blank) {
        cells[2].text = QStringLiteral("->");
        return cells;
    }
    if (row.state == PageRowState::Emptied) {
        for (GridCell& c : cells)
            c.faceBackground = true;
        return cells;
    }
    const canmsg20& r = row.record;
    const msgentry& e = row.decoded;
    const TColor rowColour = (r.flags & flagFaulty) ? TColor::red : TColor::white;
    // Cells that are given just a text further down keep this colour; those replaced through
    // cell() bring their own background.
    for (GridCell& c : cells)
        c.background = rowColour;

    using namespace monitorcolour;
    cells[0] = cell(QString::number(r.zone), silver);
    cells[1] = cell(TZV20Fkts::devaddrstring(r.sender, anyDeviceType, 0), silver);
    cells[2] = cell(QStringLiteral("->"), silver);
    cells[3] = cell(TZV20Fkts::devaddrstring(r.receiver, anyDeviceType, 0), silver);
    cells[4] = cell(entryText(e), entryBackground(e), entryFont(e));

    // The cap keeps a larger stored length from writing past the data columns.
    const int length = std::min<int>(r.length, canMaxDataLength);
    for (int i = 0; i < length; ++i)
        cells[pageFirstDataColumn + i] = cell(hexByte(r.data[i]), entryBackground(e), entryFont(e));
    // Highlights come before the bytes beyond the length are emptied, so one there does not show.
    if (e.CCFilter & msgHighlightYellow) {
        // Bits 4 to 6 name the data byte: with 0x50 in them the shift leaves 5, which is D5 in
        // column 10.
        GridCell& c = cells[pageFirstDataColumn + ((e.CCFilter >> 4) & 0x07)];
        c.background = TColor::yellow;
        c.font = black;
    }
    if (e.CCFilter & msgHighlightBlue) {
        // Bits 6 and 7 reach D0 to D3 only. Bit 6 also belongs to the yellow index, and if both
        // highlights name the same byte, blue stays because it is set last.
        GridCell& c = cells[pageFirstDataColumn + ((e.CCFilter >> 6) & 0x03)];
        c.background = lightBlue;
        c.font = black;
    }
    for (int i = length; i < canMaxDataLength; ++i)
        cells[pageFirstDataColumn + i] = GridCell{QString(), TColor::white, black, true};

    // The order decides when both flags are set: X hides L.
    if (r.flags & flagMarkX)
        cells[15] = cell(QStringLiteral("X"), green);
    else if (r.flags & flagLongFrame)
        cells[15] = cell(QStringLiteral("L"), TColor::yellow);
    else
        cells[15] = cell(QStringLiteral("S"), TColor::white);
    cells[16].text = QString::number(r.kind);
    cells[17] = row.count < 2 ? cell(QString::number(row.count), TColor::white)
                              : cell(QString::number(row.count), TColor::yellow, TColor::red);
    cells[18].text = logTimeText(r.time);
    // The trailer holds these parts in reverse order, so index 2 comes first.
    cells[19].text = TZV20Fkts::inttostrfill(r.trailer[2], 2) + u':' +
                     TZV20Fkts::inttostrfill(r.trailer[1], 2) + u':' +
                     TZV20Fkts::inttostrfill(r.trailer[0], 2);
    // The shift divides by 32, so 0x60 gives 3; the mask keeps bits 5 to 27 of the position.
    cells[20].text = QString::number((r.position >> 5) & 0x7FFFFF);
    cells[21].text = QString::number((r.position >> canPositionLineShift) + 1);
    return cells;
}
