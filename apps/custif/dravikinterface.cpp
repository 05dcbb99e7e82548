/*
 * Drives the exchange in two phases: bootTick builds the rows and the database object, then each
 * exchangeTick reconnects if due, writes the batch data file and handles at most one sample
 * request. A request left marked in its file comes back on the next tick, so the file itself is
 * the memory of what is pending. m_lastBooked tells a request that is already in the database from
 * a new one. The exchange needs a completed boot, since m_db exists only from then on.
 */
#include "apps/custif/dravikinterface.h"

#include "apps/custif/connectionsettings.h"
#include "apps/custif/custiflog.h"
#include "platform/zvpath.h"
#include "shared/services/inidocument.h"

using exchangefiles::ClearResult;
using exchangefiles::SampleRequest;

namespace {
const QString bookedSection = QStringLiteral("booked");
} // namespace

DravikInterface::DravikInterface(const QString& localdir)
    : m_localdir(localdir), m_mainProgram(localdir), m_failures(localdir) {
    loadLastBooked();
}

void DravikInterface::loadLastBooked() {
    IniDocument ini;
    if (!ini.open(zvpath::join(m_localdir, QString::fromUtf16(bookedFileName))))
        return;
    SampleRequest booked;
    booked.bottle = ini.readString(bookedSection, QStringLiteral("bottle"), QString());
    booked.time = ini.readString(bookedSection, QStringLiteral("time"), QString());
    booked.send = true;
    // Without a bottle there is no usable record, and m_lastBooked stays unset, which equals no
    // request.
    if (!booked.bottle.isEmpty())
        m_lastBooked = booked;
}

// Call it only with m_lastBooked set, as the update dereferences it.
void DravikInterface::saveLastBooked() {
    QString error;
    const bool saved = IniDocument::update(
        zvpath::join(m_localdir, QString::fromUtf16(bookedFileName)),
        [this](IniDocument& ini) {
            ini.writeString(bookedSection, QStringLiteral("bottle"), m_lastBooked->bottle);
            ini.writeString(bookedSection, QStringLiteral("time"), m_lastBooked->time);
        },
        &error);
    if (!saved)
        qCWarning(lcCustIf).noquote()
            << QStringLiteral("The booked sample %1 is kept in memory only: %2")
                   .arg(m_lastBooked->bottle, error);
}

DravikInterface::~DravikInterface() { shutdown(); }

// May run more than once, from a tick, the end of the program and the destructor, and also before
// the boot has made m_db.
void DravikInterface::shutdown() {
    if (m_db)
        m_db->close();
}

bool DravikInterface::connected() const { return m_db && m_db->isOpen(); }

QString DravikInterface::clockText() const { return exchangefiles::formatTime(m_lastTick); }

// The line stays until another text replaces it or a reconnect succeeds.
void DravikInterface::showError(const QString& text) {
    m_errorLine = text;
    qCWarning(lcCustIf).noquote() << text;
}

// The branch for the second call comes first. The first call leaves step at Again when all went
// well, which brings the caller back for the sequence. After ConfigError there is no m_db, so
// neither this nor exchangeTick may be called then.
DravikInterface::BootResult DravikInterface::bootTick() {
    BootResult result;
    if (!m_firstBoot) {
        m_db->createSequence();
        result.step = BootStep::Started;
        return result;
    }
    m_firstBoot = false;
    const CustIfConfigResult config = custifconfig::readConfig(m_localdir);
    if (!config.ok) {
        result.step = BootStep::ConfigError;
        result.messages = config.messages;
        return result;
    }
    m_config = config.config;
    for (const QString& mixer : m_config.mixerIds)
        m_rows.append(Row{mixer, {}});

    const ConnectionSettingsResult connection = connectionsettings::read(m_localdir);
    if (!connection.passwordProblem.isEmpty())
        qCWarning(lcCustIf).noquote() << connection.passwordProblem;
    m_db = std::make_unique<CustomerDatabase>(connection.settings, m_config.outTable,
                                              m_config.inTable);
    if (!m_db->open()) {
        qCWarning(lcCustIf).noquote() << m_db->error();
        result.step = BootStep::ConnectError;
        result.messages = {QString::fromUtf16(connectFailed)};
    }
    return result;
}

bool DravikInterface::reconnect(const QDateTime& now) {
    if (m_nextConnect.isValid() && now < m_nextConnect)
        return false;
    // Set before the attempt so that a failure leaves the wait in place: after failing at
    // 12:00:00, the tick at 12:00:04 returns at once and the one at 12:00:05 tries again.
    m_nextConnect = now.addSecs(reconnectSeconds);
    if (!m_db->open()) {
        showError(QStringLiteral("Keine Verbindung zur Datenbank: %1").arg(m_db->error()));
        return false;
    }
    m_db->createSequence();
    m_nextConnect = QDateTime();
    m_errorLine.clear();
    qCInfo(lcCustIf) << "connected to the database again";
    return true;
}

DravikInterface::TickResult DravikInterface::exchangeTick(const QDateTime& now) {
    if (m_mainProgram.gone()) {
        shutdown();
        return TickResult::MainProgramGone;
    }
    m_lastTick = now;
    if (!m_db->isOpen())
        reconnect(now);
    // Taken after reconnect so that only a fresh loss sets the wait. If each tick without a
    // connection set it, one-second ticks would keep moving the five seconds ahead and no attempt
    // would come.
    const bool wasOpen = m_db->isOpen();
    exportBatchData();
    importSampleRequest(now);
    // A connection lost during this tick is tried again a few seconds later.
    if (wasOpen && !m_db->isOpen())
        m_nextConnect = now.addSecs(reconnectSeconds);
    return TickResult::Running;
}

void DravikInterface::exportBatchData() {
    const QString failed = QString::fromUtf16(exchangefiles::failedValue);
    QList<exchangefiles::MixerBatch> batches;
    // A loss at one mixer closes the connection, so the mixers after it skip the query and get the
    // failed value too. A refused select marks only its own mixer.
    for (Row& row : m_rows) {
        CustomerDatabase::BatchRead read;
        if (m_db->isOpen())
            read = m_db->readBatch(row.mixerId);
        else
            read.outcome = CustomerDatabase::Outcome::ConnectionLost;
        if (read.outcome == CustomerDatabase::Outcome::Done) {
            row.values = read.values;
        } else {
            row.values.fill(failed);
            if (!read.error.isEmpty())
                showError(QStringLiteral("%1: %2").arg(row.mixerId, read.error));
        }
        batches.append(exchangefiles::MixerBatch{row.mixerId, row.values});
    }
    QString error;
    if (!exchangefiles::writeBatchData(exchangefiles::outFilePath(m_localdir), batches, &error)) {
        qCWarning(lcCustIf).noquote() << error;
        m_errorLine = QString::fromUtf16(outFailed);
    }
}

void DravikInterface::markHandled(const SampleRequest& request) {
    QString error;
    const ClearResult cleared =
        exchangefiles::clearSampleRequest(exchangefiles::inFilePath(m_localdir), request, &error);
    if (cleared == ClearResult::Failed) {
        qCWarning(lcCustIf).noquote()
            << QStringLiteral("The request of bottle %1 stays marked until the next tick: %2")
                   .arg(request.bottle, error);
        m_errorLine = QString::fromUtf16(inFailed);
    }
}

// Noting comes before marking: a crash in between leaves the request pending, and it is examined
// again instead of vanishing. If marking fails, the next tick goes through it anew and may note it
// twice.
void DravikInterface::consume(const SampleRequest& request, const QDateTime& now,
                              const QString& reason) {
    showError(QStringLiteral("Probe %1 nicht gebucht: %2").arg(request.bottle, reason));
    m_failures.append(now, request.bottle, request.time, reason);
    markHandled(request);
}

void DravikInterface::importSampleRequest(const QDateTime& now) {
    QString error;
    const std::optional<SampleRequest> request =
        exchangefiles::readSampleRequest(exchangefiles::inFilePath(m_localdir), &error);
    if (!request) {
        qCWarning(lcCustIf).noquote() << error;
        m_errorLine = QString::fromUtf16(inFailed);
        return;
    }
    if (!request->send)
        return;
    // The row is already committed and only the mark is left to do, which needs no connection and
    // so comes before that check.
    if (m_lastBooked == *request) {
        markHandled(*request);
        return;
    }
    if (request->bottle == exchangefiles::failedValue) {
        consume(*request, now, QStringLiteral("the request names no bottle"));
        return;
    }
    if (!m_db->isOpen())
        return; // stays pending until the connection is back

    const std::optional<exchangefiles::BottleRecord> bottle = exchangefiles::readBottle(
        exchangefiles::bottleListPath(m_config.dataFolder), request->bottle, &error);
    // A list that cannot be read does not condemn the request: it stays marked and is tried again
    // on the next tick.
    if (!bottle) {
        qCWarning(lcCustIf).noquote() << error;
        m_errorLine = QString::fromUtf16(inFailed);
        return;
    }
    QStringList missing;
    if (bottle->mixerId.isEmpty())
        missing << QStringLiteral("MISCHER_ID");
    for (int k = 0; k < exchangefiles::batchKeyCount; ++k) {
        if (bottle->values[k].isEmpty())
            missing << exchangefiles::batchKeys()[k];
    }
    if (bottle->sampledAt.isEmpty())
        missing << QStringLiteral("PROBE_AM");
    // The 2 stands for MISCHER_ID and PROBE_AM beside the batch keys. With all of them missing the
    // section itself is taken as absent, which gets its own message instead of a long list.
    if (missing.size() == exchangefiles::batchKeyCount + 2) {
        consume(*request, now,
                QStringLiteral("the bottle list has no section bottle%1").arg(request->bottle));
        return;
    }
    if (!missing.isEmpty()) {
        consume(*request, now,
                QStringLiteral("bottle list lacks %1").arg(missing.join(QStringLiteral(", "))));
        return;
    }

    CustomerDatabase::Sample sample;
    sample.mixerId = bottle->mixerId;
    sample.charId = bottle->values[0];
    sample.sampledAt = bottle->sampledAt;
    // A request time that cannot be parsed falls back to the time of this tick.
    sample.arrived = exchangefiles::parseTime(request->time).value_or(now);
    sample.bottle = request->bottle;
    switch (m_db->insertSample(sample, error)) {
    case CustomerDatabase::Outcome::Done:
        // Memory first, then the file, the mark last: if marking fails now, the next tick finds
        // the request equal to m_lastBooked and only marks it, so one sample counts once.
        m_lastBooked = *request;
        saveLastBooked();
        ++m_samplesBooked;
        markHandled(*request);
        break;
    // The connection is closed by now, so exchangeTick sets the wait, and the request stays
    // marked.
    case CustomerDatabase::Outcome::ConnectionLost:
        showError(
            QStringLiteral("Verbindung verloren, Probe %1 wartet: %2").arg(request->bottle, error));
        break;
    case CustomerDatabase::Outcome::Refused:
        consume(*request, now, error);
        break;
    }
}
