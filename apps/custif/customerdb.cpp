/*
 * Runs the batch select and the sample insert over one named Qt connection, which is looked up by
 * name when needed instead of being kept as a handle. SqlDialect supplies the statement texts, and
 * the values bound here must follow their placeholders. Statement errors pass through failure,
 * which decides between Refused and ConnectionLost and closes a dead connection; open can then be
 * called again on the same object.
 */
#include "apps/custif/customerdb.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString nextConnectionName() {
    // Connection names are shared by the whole process, and adding a name twice would replace the
    // earlier connection, so each object takes the next number, starting with DravikIF-0.
    static QAtomicInteger<int> counter;
    return QStringLiteral("DravikIF-%1").arg(counter.fetchAndAddRelaxed(1));
}

// A database value as the exchange file shows it: dates in the exchange time text, NULL empty.
QString valueText(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return exchangefiles::formatTime(value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return exchangefiles::formatTime(value.toDate().startOfDay());
    return value.toString();
}

QString errorText(const QSqlError& error) {
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

// Whole numbers are tried first because a double holds them exactly only up to 2^53. "42" stays an
// integer, "4.5" becomes a double, and empty or other text gives an invalid QVariant.
QVariant numberOf(const QString& text) {
    bool ok = false;
    const qlonglong whole = text.trimmed().toLongLong(&ok);
    if (ok)
        return whole;
    const double real = text.trimmed().toDouble(&ok);
    return ok ? QVariant(real) : QVariant();
}

} // namespace

CustomerDatabase::CustomerDatabase(const ConnectionSettings& settings, const QString& outTable,
                                   const QString& inTable)
    : m_settings(settings), m_outTable(outTable), m_inTable(inTable),
      m_connectionName(nextConnectionName()) {
    m_knownDriver = SqlDialect::forDriver(settings.driver, m_dialect);
}

CustomerDatabase::~CustomerDatabase() {
    close();
    // A connection may be removed only when no handle or query uses it any more; the temporary one
    // in close() is gone by now.
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool CustomerDatabase::open() {
    m_error.clear();
    if (!m_knownDriver || !QSqlDatabase::isDriverAvailable(m_settings.driver)) {
        m_error = QStringLiteral("The database driver %1 is not installed.").arg(m_settings.driver);
        return false;
    }
    // After a loss the registered connection is reused, fetched with false so that it is not
    // opened before the settings are in place.
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(m_settings.driver, m_connectionName);
    db.setHostName(m_settings.host);
    if (m_settings.port > 0)
        db.setPort(m_settings.port);
    db.setDatabaseName(m_settings.database);
    db.setUserName(m_settings.user);
    db.setPassword(m_settings.password);
    if (!db.open()) {
        m_error = errorText(db.lastError());
        db.close();
        return false;
    }
    return true;
}

bool CustomerDatabase::isOpen() const {
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

void CustomerDatabase::close() {
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::database(m_connectionName, false).close();
}

void CustomerDatabase::createSequence() {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // The first error ends the list. With SQLite an existing table makes CREATE fail, so the
    // INSERT behind it is not run and the counter table keeps its single row.
    for (const QString& statement : m_dialect.createSequence(m_inTable)) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            return;
    }
}

CustomerDatabase::Outcome CustomerDatabase::failure(const QString& what, QString& error) {
    error = what;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery ping(db);
    if (db.isOpen() && ping.exec(m_dialect.ping()))
        return Outcome::Refused;
    close();
    return Outcome::ConnectionLost;
}

CustomerDatabase::BatchRead CustomerDatabase::readBatch(const QString& mixerId) {
    BatchRead read;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen()) {
        read.outcome = Outcome::ConnectionLost;
        read.error = QStringLiteral("not connected");
        return read;
    }
    QSqlQuery query(db);
    // Only one row is read, so nothing needs caching for moving back. High precision asks for
    // numbers as text, so that long ids are not rounded through a double.
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.prepare(m_dialect.selectBatch(m_outTable))) {
        read.outcome = failure(errorText(query.lastError()), read.error);
        return read;
    }
    query.addBindValue(mixerId);
    if (!query.exec()) {
        read.outcome = failure(errorText(query.lastError()), read.error);
        return read;
    }
    // Without a row the values stay empty and the outcome is still Done; further rows are ignored.
    if (query.next()) {
        for (int k = 0; k < exchangefiles::batchKeyCount; ++k)
            read.values[k] = valueText(query.value(k));
    }
    return read;
}

CustomerDatabase::Outcome CustomerDatabase::insertSample(const Sample& sample, QString& error) {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen()) {
        error = QStringLiteral("not connected");
        return Outcome::ConnectionLost;
    }
    // Checked before the transaction starts, so this refusal has nothing to roll back.
    const QVariant charId = numberOf(sample.charId);
    if (!charId.isValid()) {
        error = QStringLiteral("CHAR_ID \"%1\" is not a number").arg(sample.charId);
        return Outcome::Refused;
    }
    if (!db.transaction())
        return failure(errorText(db.lastError()), error);
    // A failed statement spoils the transaction, so it is rolled back before the server is asked
    // whether it is still there.
    const auto rollBack = [&](const QSqlError& cause) {
        const QString text = errorText(cause);
        db.rollback();
        return failure(text, error);
    };

    QVariant probeId;
    // Only SQLite has steps here: the UPDATE yields no row, the SELECT then gives the number, 1
    // for the first sample. Inside the transaction, a rollback takes the count back too.
    for (const QString& statement : m_dialect.nextValue(m_inTable)) {
        QSqlQuery step(db);
        if (!step.exec(statement))
            return rollBack(step.lastError());
        if (step.next())
            probeId = step.value(0);
    }
    QSqlQuery insert(db);
    if (!insert.prepare(m_dialect.insertSample(m_inTable)))
        return rollBack(insert.lastError());
    // The bind order is that of the placeholders in SqlDialect::insertSample: six with SQLite,
    // whose number comes first, five where the statement draws the number from a sequence.
    if (probeId.isValid())
        insert.addBindValue(probeId);
    insert.addBindValue(sample.mixerId);
    insert.addBindValue(charId);
    insert.addBindValue(sample.sampledAt);
    insert.addBindValue(SqlDialect::wallClockText(sample.arrived));
    insert.addBindValue(QStringLiteral("RFID-") + sample.bottle);
    if (!insert.exec())
        return rollBack(insert.lastError());
    if (!db.commit())
        return rollBack(db.lastError());
    return Outcome::Done;
}
