#pragma once

#include "apps/monitor/msgentry.h"
#include "shared/model/canmsg20.h"

#include <array>

// The decoding table in memory: 1024 entries, the first that matches a telegram decodes it. One
// table per program; the editor changes it, the page and the sender read it.
class MsgTable {
  public:
    static constexpr int size = 1024;

    // Every entry the default entry.
    MsgTable();

    // Entry index for 0 to 1023, entry 0 for any other index.
    msgentry GetEntry(int index) const;
    void setEntry(int index, const msgentry& entry);
    void fillDefaults();

    // The first matching entry, unchanged; an entry with CMD 255 and Display 255 ends the search.
    // Without a match: the last entry looked at, with the text "CMD 0x" + two hex digits + "/d" +
    // decimal, shown, black on white.
    msgentry DecodeMessage(const canmsg20& record) const;
    // Whether the page shows the telegram: DecodeMessage's Display is not 0. Needs no text.
    bool shows(const canmsg20& record) const;

    // The editor's "delete" and "insert" at an entry index: delete moves the entries after it one
    // up (the last entry is then present twice); insert moves it and those after it one down
    // (the old last entry is lost, the entry is then present twice). Other indexes do nothing.
    void deleteEntry(int index);
    void insertEntry(int index);

    const std::array<msgentry, size>& entries() const { return m_entries; }

  private:
    std::array<msgentry, size> m_entries;
};

// Whether entry decodes the telegram (the end mark aside).
bool entryMatches(const msgentry& entry, const canmsg20& record);
