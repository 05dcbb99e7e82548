/*
 * Converts between a decoding table entry and a row of the editor's grid. msgEntryCells turns an
 * entry into texts and colours, and takeTableRow reads the edited texts back over the old entry.
 * The two belong together: each number must be written in a form that cellByte can read again.
 */
#include "apps/monitor/msgtablerows.h"

#include "apps/monitor/cellnumber.h"

namespace {

// The value 10 becomes "0x0A"; the prefix is what makes cellByte read the cell as hexadecimal
// later.
QString hexCell(uint8_t value) {
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

GridCell text(QString t) {
    return GridCell{std::move(t), TColor::white, monitorcolour::black, false};
}

// A cell without text that only shows a colour.
GridCell colour(TColor background) {
    return GridCell{QString(), background, monitorcolour::black, false};
}

} // namespace

const std::array<MsgTableHeading, msgTableColumnCount>& msgTableColumns() {
    static const std::array<MsgTableHeading, msgTableColumnCount> columns{{
        {u"CMD", 40},
        {u"dat0", 40},
        {u"Filter0", 40},
        {u"dat1", 40},
        {u"Filter1", 40},
        {u"dat2", 40},
        {u"Filter2", 40},
        {u"Prio", 25},
        {u"CC-Filter", 40},
        {u"Display", 40},
        {u"Text", 130},
        {u"BC", 20},
        {u"FC", 20},
        {u"Ed", 20},
        {u"CMD", 40},
    }};
    return columns;
}

std::array<GridCell, msgTableColumnCount> msgEntryCells(const msgentry& e) {
    std::array<GridCell, msgTableColumnCount> cells;
    cells[msgColCmd] = text(QString::number(e.CMD));
    cells[msgColDat0] = text(hexCell(e.dat0));
    cells[msgColFilter0] = text(hexCell(e.Filter0));
    cells[msgColDat1] = text(hexCell(e.dat1));
    cells[msgColFilter1] = text(hexCell(e.Filter1));
    cells[msgColDat2] = text(hexCell(e.dat2));
    cells[msgColFilter2] = text(hexCell(e.Filter2));
    cells[msgColPrio] = text(QString::number(e.Prio));
    cells[msgColCCFilter] = text(QString::number(e.CCFilter));
    // Lime marks entries whose telegrams are shown, yellow those that are hidden.
    cells[msgColDisplay] =
        GridCell{QString::number(e.Display), e.Display != 0 ? monitorcolour::lime : TColor::yellow,
                 monitorcolour::black, false};
    cells[msgColText] = GridCell{entryText(e), entryBackground(e), entryFont(e), false};
    cells[msgColBC] = colour(entryBackground(e));
    cells[msgColFC] = colour(entryFont(e));
    cells[msgColEd] = colour(monitorcolour::lime);
    // The command appears twice in a row, for example as "10" and as "0x0A".
    cells[msgColCmdHex] = text(hexCell(e.CMD));
    return cells;
}

// Starts from the old entry and overwrites it field by field. The colours come as parameters
// because their cells carry no text to read.
TakenEntry takeTableRow(const msgentry& old, const std::array<QString, msgTableColumnCount>& texts,
                        TColor background, TColor font, int editedColumn) {
    TakenEntry taken{old, {}};
    msgentry& e = taken.entry;
    // A number outside 0 to 255, such as "300", keeps the old value and is listed in
    // refusedColumns; text that is no number is accepted as 0.
    const auto take = [&](int column, uint8_t& field) {
        if (const std::optional<uint8_t> value = cellByte(texts[static_cast<size_t>(column)]))
            field = *value;
        else
            taken.refusedColumns.push_back(column);
    };
    take(msgColDat0, e.dat0);
    take(msgColFilter0, e.Filter0);
    take(msgColDat1, e.dat1);
    take(msgColFilter1, e.Filter1);
    take(msgColDat2, e.dat2);
    take(msgColFilter2, e.Filter2);
    take(msgColPrio, e.Prio);
    take(msgColCCFilter, e.CCFilter);
    take(msgColDisplay, e.Display);
    // A text that is too long is cut by setEntryText and not reported as refused.
    setEntryText(e, texts[msgColText]);
    e.BC = static_cast<uint32_t>(background);
    e.FC = static_cast<uint32_t>(font);
    // Only one of the two command cells is read, since after an edit the other still shows the old
    // command. The hexadecimal cell counts only when it was the one edited; for an edit in any
    // other column the decimal cell is used.
    take(editedColumn == msgColCmdHex ? msgColCmdHex : msgColCmd, e.CMD);
    return taken;
}
