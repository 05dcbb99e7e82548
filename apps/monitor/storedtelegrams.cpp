/*
 * Moves a stored telegram between three forms: the canmsg20 in memory, the hexadecimal ini value
 * and the texts of a grid row. pairFields sets the byte order for both writing and reading the ini
 * value, so the two directions agree by construction. The group lives in the telegram's position
 * word and therefore travels as a separate byte beside the struct. storedTelegramCells fills a
 * grid row and takeMessageRow takes it back, both by the Column numbers.
 */
#include "apps/monitor/storedtelegrams.h"

#include "apps/monitor/cellnumber.h"
#include "shared/services/inidocument.h"
#include "shared/services/zv20fkts.h"

#include <algorithm>

namespace {

const QString section = QStringLiteral("MSG");
// The fallback handed to readString; LoadMessages recognises an absent key by getting this text
// back.
const QString missing = QStringLiteral("default");
// Seven leading bytes, ten data bytes and the group: 7 + 10 + 1 = 18.
constexpr int pairCount = 18;

QString key(int index) { return QStringLiteral("msg%1").arg(index); }

QString hexByte(uint8_t value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// The bytes of a stored telegram in the order of its ini value.
std::array<uint8_t*, pairCount> pairFields(canmsg20& t, uint8_t& group) {
    // The pointers refer to the caller's t and group, so both must outlive the array, and a write
    // through a pointer changes them.
    std::array<uint8_t*, pairCount> fields{&t.zone,   &t.sender, &t.receiver, &t.command,
                                           &t.length, &t.kind,   &t.flags};
    for (int i = 0; i < canMaxDataLength; ++i)
        fields[static_cast<size_t>(7 + i)] = &t.data[i];
    fields[pairCount - 1] = &group;
    return fields;
}

// The data bytes are addressed as colD0 + i and take columns 5 to 14, ending just before
// colLength.
enum Column : int {
    colZone = 0,
    colSender = 1,
    colReceiver = 2,
    colCommand = 3,
    colText = 4,
    colD0 = 5,
    colLength = 15,
    colFlags = 16,
    colPrio = 17,
    colGroup = 18,
};

} // namespace

canmsg20 defaultStoredTelegram(int index) {
    canmsg20 t{};
    t.zone = 1;
    t.position = static_cast<uint8_t>(index);
    return t;
}

// The default telegram of index 10 gives 01, sixteen pairs of 00, then 0A. The local copies are
// needed because pairFields hands out writable pointers.
QString storedTelegramValue(const canmsg20& telegram) {
    canmsg20 t = telegram;
    uint8_t group = StoredTelegrams::group(telegram);
    QString value;
    for (const uint8_t* field : pairFields(t, group))
        value += hexByte(*field);
    return value;
}

canmsg20 storedTelegramFromValue(const QString& value) {
    canmsg20 t{};
    uint8_t group = 0;
    const auto fields = pairFields(t, group);
    // Past the end of a short value mid gives an empty text; digits after the 36th are not looked
    // at.
    for (int i = 0; i < pairCount; ++i)
        *fields[static_cast<size_t>(i)] =
            static_cast<uint8_t>(TZV20Fkts::hextoint(value.mid(2 * i, 2)));
    t.position = group;
    return t;
}

StoredTelegrams::StoredTelegrams() {
    for (int i = 0; i < count; ++i)
        m_telegrams[static_cast<size_t>(i)] = defaultStoredTelegram(i);
}

void StoredTelegrams::setTelegram(int index, const canmsg20& telegram) {
    // An index out of range is ignored here, whereas telegram() throws through at().
    if (index >= 0 && index < count)
        m_telegrams[static_cast<size_t>(index)] = telegram;
}

void StoredTelegrams::LoadMessages(const IniDocument& ini) {
    for (int i = 0; i < count; ++i) {
        const QString value = ini.readString(section, key(i), missing);
        m_telegrams[static_cast<size_t>(i)] =
            value == missing ? defaultStoredTelegram(i) : storedTelegramFromValue(value);
    }
}

void StoredTelegrams::SaveMessages(IniDocument& ini) const {
    for (int i = 0; i < count; ++i)
        ini.writeString(section, key(i), storedTelegramValue(m_telegrams[static_cast<size_t>(i)]));
}

std::vector<StoredTelegrams::Sent>
StoredTelegrams::SendGroup(uint8_t group, const std::function<ZvResult(canmsg20&)>& send) const {
    std::vector<Sent> sent;
    for (int i = 0; i < count; ++i) {
        // The class name is needed because the parameter group hides the static function.
        if (StoredTelegrams::group(m_telegrams[static_cast<size_t>(i)]) != group)
            continue;
        canmsg20 copy = m_telegrams[static_cast<size_t>(i)];
        sent.push_back({i, send(copy)});
    }
    return sent;
}

std::array<GridCell, StoredTelegrams::columns> storedTelegramCells(const canmsg20& t,
                                                                   const MsgTable& table) {
    using namespace monitorcolour;
    const msgentry e = table.DecodeMessage(t);
    std::array<GridCell, StoredTelegrams::columns> cells;
    cells[colZone].text = QString::number(t.zone);
    cells[colSender].text = QString::number(t.sender);
    cells[colReceiver].text = QString::number(t.receiver);
    cells[colCommand].text = hexByte(t.command);
    cells[colText] = GridCell{entryText(e), entryBackground(e), entryFont(e), false};
    // A length of 3 colours D0 to D2 like the decoded text and greys D3 to D9; a length of 12 is
    // cut to ten.
    const int used = std::min<int>(t.length, canMaxDataLength);
    for (int i = 0; i < canMaxDataLength; ++i)
        cells[static_cast<size_t>(colD0 + i)] =
            i < used ? GridCell{hexByte(t.data[i]), entryBackground(e), entryFont(e), false}
                     : GridCell{hexByte(t.data[i]), TColor::white, grey, true};
    cells[colLength].text = QString::number(t.length);
    cells[colFlags].text = QString::number(t.flags);
    cells[colFlags].background = (t.flags & canFlagExtended) ? TColor::yellow : TColor::white;
    cells[colPrio].text = QString::number(t.kind);
    cells[colGroup].text = QString::number(StoredTelegrams::group(t));
    return cells;
}

TakenRow takeMessageRow(const canmsg20& old,
                        const std::array<QString, StoredTelegrams::columns>& cells) {
    // Starting from the old telegram keeps the fields the grid does not show and the old value of
    // a refused cell.
    TakenRow taken{old, {}};
    canmsg20& t = taken.telegram;
    const auto take = [&](int column, uint8_t& field, bool hex) {
        const QString& text = cells[static_cast<size_t>(column)];
        const std::optional<uint8_t> value = hex ? cellHexByte(text) : cellByte(text);
        if (value)
            field = *value;
        else
            taken.refusedColumns.push_back(column);
    };
    take(colZone, t.zone, false);
    take(colSender, t.sender, false);
    take(colReceiver, t.receiver, false);
    take(colCommand, t.command, true);
    take(colLength, t.length, false);
    take(colPrio, t.kind, false);
    take(colFlags, t.flags, false);
    for (int i = 0; i < canMaxDataLength; ++i)
        take(colD0 + i, t.data[i], true);
    // The group cell has its own conversion and is not reported as refused.
    t.position = cellGroup(cells[colGroup]);
    return taken;
}
