#pragma once

#include "apps/main/morvekcounterfile.h"
#include "shared/model/zvdatetime.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class TLanguage;

// The counters of the zones that central controls report with command 140, and the counter
// log: the logic of the counter window, without the window. The event processing calls
// SetCounter, ResetCounter and LogCounterState; the window shows counters() and log() and
// follows the signals.
//
// Files in the shared data folder given to LoadCounters: "MorvekCounter.dat" (the table, see
// morvekcounterfile.h) is replaced after every change of the table (a file that could not be read
// whole is first copied to "MorvekCounter.dat.unreadable"); "MorvekCounterLog.txt"
// (UTF-8, CR LF) only grows: every entry is appended as it is made, and only an explicit
// saveAndClearLog() empties it. Entries that could not be appended are kept and appended
// before the next entry. Only the online PC writes either file (writesSharedFiles); another PC
// reads them and keeps its changes in memory.
//
// Lives on the main thread, as the event processing and the window do.
class TMorvekCounter : public QObject {
    Q_OBJECT

  public:
    static constexpr char16_t logFileName[] = u"MorvekCounterLog.txt";
    // Separates the time from the text of a log entry.
    static constexpr char16_t arrow[] = u"   ->  ";

    using Clock = std::function<ZvDateTime()>;

    // language: the program's text table, which must outlive the object. clock: "now" for the
    // start entry of the log.
    TMorvekCounter(const TLanguage& language, bool writesSharedFiles, Clock clock,
                   QObject* parent = nullptr);

    // The first call loads both files from the folder and logs the program start; later calls
    // only change the folder the files are written to. A folder that is no full path is none.
    void LoadCounters(const QString& folder);
    void SetCounter(uint8_t index, uint16_t a, uint16_t b);
    void ResetCounter(uint8_t index, ZvDateTime time);
    // Logged only when the state differs from the last one logged.
    void LogCounterState(uint32_t state, ZvDateTime time);
    // Empties both values of every counter, which hides them all.
    void ClearCounters();

    // Writes the log to a file the user chose; false when it could not be written.
    bool saveLog(const QString& path) const;
    enum class ClearResult {
        Cleared,
        SaveFailed,  // the copy could not be written: nothing was cleared
        ClearFailed, // the copy was written, but the shared log could not be emptied
    };
    // Writes the log to a file the user chose and, only when that worked, empties the log.
    ClearResult saveAndClearLog(const QString& path);

    const MorvekCounterTable& counters() const { return m_table; }
    const QStringList& log() const { return m_log; }
    // Empty while no full folder path was given.
    QString counterFilePath() const;
    QString logFilePath() const;
    // Log lines waiting to be appended to the log file after a failed write.
    int unwrittenLogLines() const { return m_unwritten.size(); }

  Q_SIGNALS:
    void countersChanged();
    void logAppended(const QStringList& lines);
    void logCleared();

  private:
    void loadLog();
    void loadTable();
    void saveTable();
    void keepUnreadable(const QString& path, const QString& reason);
    void appendLog(const QStringList& lines);
    void flushLog();
    bool writes() const { return m_writesShared && !m_folder.isEmpty(); }

    const TLanguage& m_language;
    const bool m_writesShared;
    Clock m_clock;
    QString m_folder;
    bool m_firstLoad = true;
    // 3 is no state the plant reports, so the first report is always logged.
    uint32_t m_lastState = 3;
    // A counter file that could not be read whole and not be copied aside is never replaced.
    bool m_tableLocked = false;
    MorvekCounterTable m_table{};
    QStringList m_log;
    QStringList m_unwritten;
};
