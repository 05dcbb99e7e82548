/*
 * Keeps a table of counters and a text log in memory and mirrors both to files in a shared folder.
 * LoadCounters comes first: it sets the folder, reads the old log, adds the start entry and reads
 * the table. A later change updates memory, signals it and then writes, provided this PC may write
 * and has a folder. A failed write does not undo the change: the table is written whole next time,
 * and log lines wait in m_unwritten.
 */
#include "apps/main/morvekcounter.h"

#include "apps/main/morvektimetext.h"
#include "platform/zvpath.h"
#include "shared/services/language.h"
#include "shared/services/windows1252.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(morvekCategory, "zelva.morvek")

namespace {

// Language texts of the log entries and of the count line.
constexpr int txtCount = 893;
constexpr int txtStarted = 898;
constexpr int txtReset = 899;
constexpr int txtState = 900;
constexpr int txtStateOff = 901;
constexpr int txtStateOn = 902;

const QString lineEnd = QStringLiteral("\r\n");

QByteArray logBytes(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += (line + lineEnd).toUtf8();
    return bytes;
}

// Logs written by hand or by an older program may be 8-bit text; those read as Windows-1252.
QStringList logLines(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One sequence that is not valid UTF-8 is enough to have the whole file read as Windows-1252.
    if (utf8.hasError())
        text = windows1252::toUnicode(bytes);
    text.replace(lineEnd, QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // The line end after the last line leaves an empty piece: two lines, each with its line end,
    // split into three pieces, and two are kept. An empty file gives no lines.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TMorvekCounter::TMorvekCounter(const TLanguage& language, bool writesSharedFiles, Clock clock,
                               QObject* parent)
    : QObject(parent), m_language(language), m_writesShared(writesSharedFiles),
      m_clock(std::move(clock)) {}

QString TMorvekCounter::counterFilePath() const {
    if (m_folder.isEmpty())
        return QString();
    return zvpath::join(m_folder, QString::fromUtf16(morvekcounterfile::fileName));
}

QString TMorvekCounter::logFilePath() const {
    if (m_folder.isEmpty())
        return QString();
    return zvpath::join(m_folder, QString::fromUtf16(logFileName));
}

void TMorvekCounter::LoadCounters(const QString& folder) {
    // A relative folder (the settings' "none" among them) would lead into whatever the current
    // directory is: the counters then stay in memory.
    m_folder = QDir::isAbsolutePath(folder) ? zvpath::folder(folder) : QString();
    if (m_folder.isEmpty())
        qCWarning(morvekCategory) << "The counter files are not read or written: the shared data "
                                     "folder"
                                  << folder << "is no full path.";
    // Later calls end here with the table in memory kept; the next change writes it to the new
    // folder.
    if (!m_firstLoad)
        return;
    m_firstLoad = false;
    // The log is read first because loadLog empties m_log, which would drop the start entry from
    // memory. Each entry begins with an empty line that sets it apart from the one before.
    loadLog();
    appendLog({QString(), morvektimetext(m_clock()) + QString::fromUtf16(arrow) +
                              m_language.gettext(txtStarted)});
    loadTable();
}

void TMorvekCounter::loadLog() {
    m_log.clear();
    QFile file(logFilePath());
    if (m_folder.isEmpty() || !file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(morvekCategory) << "The counter log" << file.fileName()
                                  << "could not be read:" << file.errorString();
        return;
    }
    m_log = logLines(file.readAll());
    Q_EMIT logCleared();
    Q_EMIT logAppended(m_log);
}

void TMorvekCounter::loadTable() {
    if (m_folder.isEmpty())
        return;
    const QString path = counterFilePath();
    const morvekcounterfile::ReadResult result = morvekcounterfile::read(path);
    switch (result.status) {
    case morvekcounterfile::ReadStatus::Missing:
        break;
    case morvekcounterfile::ReadStatus::Read:
        // The rows that could be read are used; the file is copied aside now because the next
        // saveTable replaces it without the damaged lines.
        m_table = result.table;
        if (result.damagedLines > 0)
            keepUnreadable(
                path, QStringLiteral("%1 damaged lines were skipped.").arg(result.damagedLines));
        break;
    case morvekcounterfile::ReadStatus::Unreadable:
    case morvekcounterfile::ReadStatus::Foreign:
        keepUnreadable(path, result.error + QStringLiteral(" The counters start empty."));
        break;
    }
    Q_EMIT countersChanged();
}

void TMorvekCounter::keepUnreadable(const QString& path, const QString& reason) {
    qCWarning(morvekCategory).noquote() << path << ":" << reason;
    if (!m_writesShared)
        return;
    const QString keep = path + QStringLiteral(".unreadable");
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(keep);
    if (QFile::copy(path, keep)) {
        qCWarning(morvekCategory).noquote() << "What it held stays in" << keep;
        return;
    }
    // Stays set for the life of the object, so saveTable keeps off the file; counters still change
    // in memory, and the log is still written.
    m_tableLocked = true;
    qCWarning(morvekCategory).noquote() << "It could not be copied to" << keep
                                        << "and is left as it is: the counters are not saved.";
}

void TMorvekCounter::saveTable() {
    // Emitted before the checks, so the window also follows on a PC that does not write.
    Q_EMIT countersChanged();
    if (!writes() || m_tableLocked)
        return;
    QString error;
    if (!morvekcounterfile::write(counterFilePath(), m_table, &error))
        qCWarning(morvekCategory) << "The counters could not be saved, they are saved again with "
                                     "the next change:"
                                  << error;
}

void TMorvekCounter::SetCounter(uint8_t index, uint16_t a, uint16_t b) {
    m_table[index].a = a;
    m_table[index].b = b;
    saveTable();
}

void TMorvekCounter::ResetCounter(uint8_t index, ZvDateTime time) {
    MorvekCounterRow& row = m_table[index];
    // Taken before the row is zeroed: a b of 120 is logged as the old count, and a b without a
    // value leaves that place empty.
    const QString before = row.b ? QString::number(*row.b) : QString();
    const QString when = morvektimetext(time);
    row.a = 0;
    row.b = 0;
    row.reset = time;
    saveTable();
    appendLog({QString(),
               when + QString::fromUtf16(arrow) + m_language.gettext(txtReset) + u' ' +
                   QString::number(index),
               m_language.gettext(txtCount) + QStringLiteral(": ") + before});
}

void TMorvekCounter::LogCounterState(uint32_t state, ZvDateTime time) {
    if (state == m_lastState)
        return;
    // States 0, 0, 1 give two entries; an unknown state that repeats is logged once as well.
    m_lastState = state;
    const QString name = state == 0   ? m_language.gettext(txtStateOff)
                         : state == 1 ? m_language.gettext(txtStateOn)
                                      : QStringLiteral("???");
    appendLog({QString(), morvektimetext(time) + QString::fromUtf16(arrow) +
                              m_language.gettext(txtState) + QStringLiteral("  ") + name});
}

void TMorvekCounter::ClearCounters() {
    for (MorvekCounterRow& row : m_table) {
        // Only the two values are emptied; the row keeps its reset time.
        row.a.reset();
        row.b.reset();
    }
    saveTable();
}

void TMorvekCounter::appendLog(const QStringList& lines) {
    // Lines made while writes() is false stay in m_log alone and are not appended to the file
    // later.
    m_log += lines;
    Q_EMIT logAppended(lines);
    if (!writes())
        return;
    m_unwritten += lines;
    flushLog();
}

void TMorvekCounter::flushLog() {
    QFile file(logFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCWarning(morvekCategory) << m_unwritten.size() << "counter log lines wait for"
                                  << file.fileName() << "to be writable:" << file.errorString();
        return;
    }
    // The size before writing is the cut mark: a file of 500 bytes that takes 20 of an entry's 60
    // goes back to 500, and all 60 are tried next time.
    const qint64 size = file.size();
    const QByteArray bytes = logBytes(m_unwritten);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Cut a partial entry away, so that the retry does not leave it twice in the file.
        file.resize(size);
        qCWarning(morvekCategory) << m_unwritten.size() << "counter log lines wait for"
                                  << file.fileName() << "to be writable:" << file.errorString();
        return;
    }
    m_unwritten.clear();
}

bool TMorvekCounter::saveLog(const QString& path) const {
    // QSaveFile replaces the target only at commit, so a failed write leaves an existing file at
    // that path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(logBytes(m_log)) < 0 || !file.commit()) {
        qCWarning(morvekCategory) << "The counter log could not be saved as" << path << ":"
                                  << file.errorString();
        return false;
    }
    return true;
}

TMorvekCounter::ClearResult TMorvekCounter::saveAndClearLog(const QString& path) {
    if (!saveLog(path))
        return ClearResult::SaveFailed;
    if (writes()) {
        QSaveFile file(logFilePath());
        // Committing without writing anything replaces the shared log with an empty file.
        if (!file.open(QIODevice::WriteOnly) || !file.commit()) {
            qCWarning(morvekCategory) << "The counter log" << logFilePath()
                                      << "could not be emptied:" << file.errorString();
            return ClearResult::ClearFailed;
        }
    }
    // Reached only when the steps above worked; after a failure, memory keeps its lines for
    // another try. The waiting lines are part of m_log and so of the copy, and dropping them keeps
    // them out of the emptied log.
    m_log.clear();
    m_unwritten.clear();
    Q_EMIT logCleared();
    return ClearResult::Cleared;
}
