#pragma once

#include "apps/monitor/gridcell.h"
#include "apps/monitor/msgentry.h"

#include <QString>

#include <array>
#include <vector>

// The rows of the Message Editor's grid: one entry of the decoding table per row, in 15 columns.
inline constexpr int msgTableColumnCount = 15;

enum MsgTableColumn : int {
    msgColCmd = 0,
    msgColDat0 = 1,
    msgColFilter0 = 2,
    msgColDat1 = 3,
    msgColFilter1 = 4,
    msgColDat2 = 5,
    msgColFilter2 = 6,
    msgColPrio = 7,
    msgColCCFilter = 8,
    msgColDisplay = 9,
    msgColText = 10,
    msgColBC = 11,
    msgColFC = 12,
    msgColEd = 13,
    msgColCmdHex = 14,
};

struct MsgTableHeading {
    const char16_t* header;
    int width;
};
const std::array<MsgTableHeading, msgTableColumnCount>& msgTableColumns();

std::array<GridCell, msgTableColumnCount> msgEntryCells(const msgentry& entry);

// A row taken back into its entry after the user finished editing `editedColumn`. Numbers are
// read as the class library reads them (decimal, or hexadecimal after "0x" or "$"; no number is
// 0); one outside 0 to 255 is refused, so its field keeps the old value and its column is listed.
// The command comes from the hexadecimal column when that was edited, else from the decimal one.
// The text is cut to its 20 characters.
struct TakenEntry {
    msgentry entry;
    std::vector<int> refusedColumns;
};
TakenEntry takeTableRow(const msgentry& old, const std::array<QString, msgTableColumnCount>& texts,
                        TColor background, TColor font, int editedColumn);
