#pragma once

#include "apps/monitor/msgtable.h"

#include <QString>

// What LoadTable found.
enum class TableFileState : uint8_t {
    Missing,    // no file: every entry is the default entry
    Complete,   // 1024 whole entries read
    Short,      // fewer whole entries; the missing ones are default entries
    Unreadable, // the file exists but could not be read: every entry is the default entry
};

// The decoding table's file "MSGTable.zvw" in the local data directory: the 1024 entries of 60
// bytes back to back, no header. The monitor is its only writer.
class MsgTableFile {
  public:
    static constexpr char16_t fileName[] = u"MSGTable.zvw";
    static constexpr qint64 fileSize = MsgTable::size * qint64(sizeof(msgentry));

    // An empty folder means the local data directory is unknown: nothing is read or written.
    explicit MsgTableFile(const QString& localdir);
    const QString& path() const { return m_path; }

    // Fills the whole table: entries from the file, default entries for those it lacks. Every
    // text is terminated within its field. A short or unreadable file is reported in the log.
    TableFileState LoadTable(MsgTable& table) const;
    // Writes all 1024 entries into a temporary file beside the table and renames it into place,
    // so a failed save leaves the old file whole. False with the reason in `error`.
    bool SaveTable(const MsgTable& table, QString* error = nullptr) const;

  private:
    QString m_path;
};
