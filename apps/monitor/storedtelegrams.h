#pragma once

#include "apps/monitor/gridcell.h"
#include "apps/monitor/msgtable.h"
#include "shared/model/canmsg20.h"
#include "shared/model/resultcodes.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

class IniDocument;

// The telegram sender's 50 stored telegrams. A stored telegram is a canmsg20 of which the sender
// uses zone, sender, receiver, command, length, priority, flag byte and data bytes; its first
// word, which in the log holds the file offset, holds its group here. Bytes 10 to 12 and the time
// stay 0.
//
// In "ZV20Sonde.ini", section "MSG", key "msg" + index: 36 upper-case hexadecimal digits, two per
// byte: zone, sender, receiver, command, length, priority, flag byte, D0 to D9, group.
class StoredTelegrams {
  public:
    static constexpr int count = 50;
    static constexpr int columns = 19; // the grid's columns up to "Group"

    // Every telegram the default: zone 1, all else 0, group = its index.
    StoredTelegrams();

    const canmsg20& telegram(int index) const { return m_telegrams.at(static_cast<size_t>(index)); }
    void setTelegram(int index, const canmsg20& telegram);
    static uint8_t group(const canmsg20& telegram) {
        return static_cast<uint8_t>(telegram.position);
    }

    // A missing key reads as the default of its index; pairs that are no hexadecimal number, and
    // those a short value lacks, are 0.
    void LoadMessages(const IniDocument& ini);
    void SaveMessages(IniDocument& ini) const;

    struct Sent {
        int index;
        ZvResult result;
    };
    // Hands every telegram of the group to `send`, in index order, each as a copy, so the stored
    // telegram keeps its group whatever the send queue writes into the first word.
    std::vector<Sent> SendGroup(uint8_t group,
                                const std::function<ZvResult(canmsg20&)>& send) const;

  private:
    std::array<canmsg20, count> m_telegrams;
};

canmsg20 defaultStoredTelegram(int index);
QString storedTelegramValue(const canmsg20& telegram);
canmsg20 storedTelegramFromValue(const QString& value);

// The sender's grid row of a telegram, decoded by the table: columns 0 to 18 as shown.
std::array<GridCell, StoredTelegrams::columns> storedTelegramCells(const canmsg20& telegram,
                                                                   const MsgTable& table);

// A grid row taken back into its telegram. A byte cell holding a number outside 0 to 255 is
// refused: its field keeps the old value and its column is listed.
struct TakenRow {
    canmsg20 telegram;
    std::vector<int> refusedColumns;
};
TakenRow takeMessageRow(const canmsg20& old,
                        const std::array<QString, StoredTelegrams::columns>& cells);
