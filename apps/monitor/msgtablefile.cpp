/*
 * Moves the decoding table between memory and its file as raw msgentry records, so the struct's
 * layout is the file format. Loading always leaves a fully usable table, whatever state it
 * reports; saving either replaces the file or leaves it alone. Problems go to the monitor's log.
 */
#include "apps/monitor/msgtablefile.h"

#include "apps/monitor/monitorlog.h"
#include "platform/zvpath.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

MsgTableFile::MsgTableFile(const QString& localdir)
    : m_path(localdir.isEmpty() ? QString()
                                : zvpath::join(localdir, QString::fromUtf16(fileName))) {}

TableFileState MsgTableFile::LoadTable(MsgTable& table) const {
    // Filled before anything can fail, so each early return and each entry the file lacks leaves
    // defaults, not old contents.
    table.fillDefaults();
    if (m_path.isEmpty() || !QFile::exists(m_path))
        return TableFileState::Missing;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcMonitor).noquote()
            << QStringLiteral("%1 cannot be read (%2); the decoding table holds default entries.")
                   .arg(m_path, file.errorString());
        return TableFileState::Unreadable;
    }
    // Reads at most 61440 bytes (1024 × 60), so anything after the last entry is ignored and whole
    // cannot exceed the table size.
    const QByteArray bytes = file.read(fileSize);
    // The division drops a partial record at the end: 150 bytes give 2 entries and 30 unused
    // bytes.
    const int whole = static_cast<int>(bytes.size() / qint64(sizeof(msgentry)));
    for (int i = 0; i < whole; ++i) {
        msgentry entry;
        std::memcpy(&entry, bytes.constData() + i * qint64(sizeof(msgentry)), sizeof entry);
        table.setEntry(i, entry);
    }
    if (whole == MsgTable::size)
        return TableFileState::Complete;
    qCWarning(lcMonitor).noquote()
        << QStringLiteral("%1 holds %2 of %3 entries; the others are default entries.")
               .arg(m_path)
               .arg(whole)
               .arg(MsgTable::size);
    return TableFileState::Short;
}

bool MsgTableFile::SaveTable(const MsgTable& table, QString* error) const {
    const auto fail = [&](const QString& reason) {
        qCWarning(lcMonitor).noquote() << reason;
        if (error)
            *error = reason;
        return false;
    };
    if (m_path.isEmpty())
        return fail(QStringLiteral("The local data directory is unknown; the decoding table "
                                   "cannot be saved."));
    QSaveFile file(m_path);
    const auto& entries = table.entries();
    // The order matters: commit runs only after a full write. On a failed or short write the
    // function returns without it, and QSaveFile discards the temporary file.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(entries.data()), fileSize) != fileSize ||
        !file.commit())
        return fail(QStringLiteral("%1 could not be saved: %2").arg(m_path, file.errorString()));
    return true;
}
