#pragma once

#include "apps/custif/custifconfig.h"
#include "apps/custif/customerdb.h"
#include "apps/custif/failurelog.h"
#include "shared/link/mainprogramwatch.h"
#include "shared/plant/exchangefiles.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The work of DravikIF without its window: the start-up ticks and the once-a-second exchange
// between the exchange files and the customer's database. The window's timers call the ticks;
// tests call them directly with the time of their choosing.
//
// A sample is never lost silently and never booked twice: a request is marked handled only after
// its row was committed, and the last committed bottle and time are kept (also across a restart,
// in "DravikIF_booked.ini"), so that a request that could not be marked (lock or file trouble, a
// crash right after the commit) is only marked later, not booked again. Only a lost
// connection leaves a request pending; every other failure marks it handled, shows it and notes
// it in the failure log.
class DravikInterface {
  public:
    static constexpr char16_t connectFailed[] =
        u"Fehler beim Verbinden mit ORACLE! Anwendung wird geschlossen!";
    static constexpr char16_t outFailed[] = u"dravik_out failed!";
    static constexpr char16_t inFailed[] = u"dravik_in failed!";
    static constexpr int reconnectSeconds = 5;
    static constexpr char16_t bookedFileName[] = u"DravikIF_booked.ini";

    struct Row {
        QString mixerId;
        exchangefiles::BatchValues values;
    };

    enum class BootStep {
        Again,        // call bootTick once more on the next tick
        Started,      // the exchange ticks may start
        ConfigError,  // show messages(), then end
        ConnectError, // show messages(), then end
    };
    struct BootResult {
        BootStep step = BootStep::Again;
        QStringList messages;
    };

    enum class TickResult { Running, MainProgramGone };

    // localdir: the suite's local data directory.
    explicit DravikInterface(const QString& localdir);
    ~DravikInterface();

    // First call: reads the settings and opens the connection; second call: creates the
    // sequence.
    BootResult bootTick();
    // One exchange cycle at the given time; ends when the main program's window is gone, at
    // the fifth tick in a row without it.
    TickResult exchangeTick(const QDateTime& now);
    // The watch on the main program's window "ZV20FrontEnd" that the ticks probe.
    const MainProgramWatch& mainProgram() const { return m_mainProgram; }

    const QList<Row>& rows() const { return m_rows; }
    bool connected() const;
    // The window's error line.
    const QString& errorLine() const { return m_errorLine; }
    QString clockText() const;
    int samplesBooked() const { return m_samplesBooked; }
    const CustIfConfig& config() const { return m_config; }
    const FailureLog& failureLog() const { return m_failures; }
    // Closes the connection (at the end of the program).
    void shutdown();

  private:
    bool reconnect(const QDateTime& now);
    void exportBatchData();
    void importSampleRequest(const QDateTime& now);
    void consume(const exchangefiles::SampleRequest& request, const QDateTime& now,
                 const QString& reason);
    void markHandled(const exchangefiles::SampleRequest& request);
    void showError(const QString& text);
    void loadLastBooked();
    void saveLastBooked();

    QString m_localdir;
    MainProgramWatch m_mainProgram;
    CustIfConfig m_config;
    std::unique_ptr<CustomerDatabase> m_db;
    FailureLog m_failures;
    QList<Row> m_rows;
    QString m_errorLine;
    QDateTime m_lastTick;
    QDateTime m_nextConnect;
    bool m_firstBoot = true;
    std::optional<exchangefiles::SampleRequest> m_lastBooked;
    int m_samplesBooked = 0;
};
