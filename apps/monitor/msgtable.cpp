/*
 * Holds the table and searches it from index 0 upwards, so the order of entries decides which one
 * wins. DecodeMessage and shows walk it by the same rules and must stay in step, or the page would
 * hide telegrams whose decoded entry says shown.
 */
#include "apps/monitor/msgtable.h"

#include <algorithm>

MsgTable::MsgTable() { fillDefaults(); }

msgentry MsgTable::GetEntry(int index) const {
    if (index < 0 || index >= size)
        index = 0;
    return m_entries[static_cast<size_t>(index)];
}

void MsgTable::setEntry(int index, const msgentry& entry) {
    if (index < 0 || index >= size)
        return;
    m_entries[static_cast<size_t>(index)] = entry;
    // Terminated here because entries copied straight from file bytes may lack the final zero.
    terminateText(m_entries[static_cast<size_t>(index)]);
}

void MsgTable::fillDefaults() { m_entries.fill(defaultMsgEntry()); }

bool entryMatches(const msgentry& entry, const canmsg20& record) {
    if (entry.CMD != record.command)
        return false;
    // Filter0 0xF0 with dat0 0x30 accepts data byte 0x35, as 0x35 & 0xF0 is 0x30. A dat0 bit
    // outside its filter can never match.
    if ((record.data[0] & entry.Filter0) != entry.dat0 ||
        (record.data[1] & entry.Filter1) != entry.dat1 ||
        (record.data[2] & entry.Filter2) != entry.dat2)
        return false;
    if (entry.Prio != msgAnyPriority && entry.Prio != record.kind)
        return false;
    const uint8_t cc = entry.CCFilter & (msgOnlyFromCC | msgOnlyToCC);
    if (cc == 0)
        return true;
    return ((cc & msgOnlyFromCC) && record.sender == 0) ||
           ((cc & msgOnlyToCC) && record.receiver == 0);
}

msgentry MsgTable::DecodeMessage(const canmsg20& record) const {
    int last = 0;
    for (int i = 0; i < size; ++i) {
        // Ends at the end mark's index, or at 1023 when the table has none; that entry lends the
        // fallback its remaining fields.
        last = i;
        const msgentry& entry = m_entries[static_cast<size_t>(i)];
        if (isEndEntry(entry))
            break;
        if (entryMatches(entry, record))
            return entry;
    }
    msgentry fallback = m_entries[static_cast<size_t>(last)];
    const QString hex = QStringLiteral("%1").arg(record.command, 2, 16, QLatin1Char('0')).toUpper();
    // Command 10 gives "CMD 0x0A/d10".
    setEntryText(fallback, QStringLiteral("CMD 0x%1/d%2").arg(hex).arg(record.command));
    fallback.Display = 1;
    fallback.BC = static_cast<uint32_t>(TColor::white);
    fallback.FC = 0;
    return fallback;
}

bool MsgTable::shows(const canmsg20& record) const {
    for (const msgentry& entry : m_entries) {
        if (isEndEntry(entry))
            return true;
        if (entryMatches(entry, record))
            return entry.Display != 0;
    }
    // No match counts as shown, as the fallback of DecodeMessage has Display 1.
    return true;
}

void MsgTable::deleteEntry(int index) {
    if (index < 0 || index >= size)
        return;
    std::copy(m_entries.begin() + index + 1, m_entries.end(), m_entries.begin() + index);
}

void MsgTable::insertEntry(int index) {
    if (index < 0 || index >= size)
        return;
    // Copied from the back, since a forward copy would overwrite entries before they had been
    // moved.
    std::copy_backward(m_entries.begin() + index, m_entries.end() - 1, m_entries.end());
}
