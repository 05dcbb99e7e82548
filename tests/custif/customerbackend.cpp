/*
 * Builds the customer's side for the module's tests: a PostgreSQL schema or an SQLite file with
 * the two exchange tables, and the settings files that lead the module there. The constructor
 * first fills the connection settings, then opens its own connection and creates the tables
 * through exec(), so a finished object is ready for use. Database errors are thrown as exceptions
 * with the statement or the driver's text. The two free functions write the ini files and need no
 * backend object.
 */
#include "tests/custif/customerbackend.h"

#include "platform/zvpath.h"
#include "shared/services/inidocument.h"
#include "tests/custif/pgserver.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <stdexcept>

namespace {

// Shared by all backends of the process. Qt identifies connections by name, and adding a second
// one under a used name would replace the first.
std::atomic<int> backendCount{0};

} // namespace

CustomerBackend::CustomerBackend(Kind kind)
    : m_kind(kind), m_connectionName(QStringLiteral("test-%1").arg(backendCount++)) {
    if (kind == Kind::PostgreSql) {
        PgServer& server = pgServer();
        m_settings.driver = QStringLiteral("QPSQL");
        m_settings.host = server.socketFolder();
        m_settings.database = QStringLiteral("postgres");
        m_settings.user = QString::fromLatin1(PgServer::superuser);
        // The name was built with the old count and the counter raised, so the first backend has
        // connection test-0 and, with process id 4711, schema s4711_1. A schema per backend keeps
        // the rows of one test out of the next.
        const QString schema = QStringLiteral("s%1_%2").arg(getpid()).arg(backendCount.load());
        m_prefix = schema + u'.';
    } else {
        // The folder and the database file in it are removed together with this object.
        m_sqliteDir = std::make_unique<QTemporaryDir>();
        m_settings.driver = QStringLiteral("QSQLITE");
        m_settings.database = zvpath::join(m_sqliteDir->path(), QStringLiteral("customer.db"));
    }
    m_db = QSqlDatabase::addDatabase(m_settings.driver, m_connectionName);
    m_db.setHostName(m_settings.host);
    m_db.setDatabaseName(m_settings.database);
    m_db.setUserName(m_settings.user);
    if (!m_db.open())
        throw std::runtime_error("cannot open the test database: " +
                                 m_db.lastError().text().toStdString());
    // The prefix ends with the dot that joins schema and table; without its last character,
    // "s4711_1." gives the schema name.
    if (kind == Kind::PostgreSql)
        exec(QStringLiteral("CREATE SCHEMA ") + m_prefix.chopped(1));
    const QString text =
        kind == Kind::PostgreSql ? QStringLiteral("VARCHAR(80)") : QStringLiteral("TEXT");
    // The SQLite table keeps date-times as text, so tests must insert them already formatted,
    // while PostgreSQL takes real time values.
    const QString stamp =
        kind == Kind::PostgreSql ? QStringLiteral("TIMESTAMP") : QStringLiteral("TEXT");
    exec(QStringLiteral("CREATE TABLE %1 (MISCHER_ID %2, CHAR_ID NUMERIC(12), DVK_CHAR_NR %2, "
                        "AUF_NR %2, PROD_ID %2, PROD_VERSION INTEGER, PROD_ALTERNATIVE INTEGER, "
                        "PROD_NAME %2, DATUM_AENDERUNG %3)")
             .arg(outTable(), text, stamp));
    // The primary key refuses a repeated PROBE_ID. PostgreSQL also enforces the 12 digits of
    // CHAR_ID, whereas SQLite does not, so a number of 14 digits fails on the one and is stored on
    // the other.
    exec(QStringLiteral("CREATE TABLE %1 (PROBE_ID NUMERIC(12) PRIMARY KEY, MISCHER_ID %2, "
                        "CHAR_ID NUMERIC(12) NOT NULL, STATUS INTEGER, PROBE_AM %2, "
                        "EMPFAERNGER_AM %3, QUITT_PLS INTEGER, RFID_ID %2)")
             .arg(inTable(), text, stamp));
}

CustomerBackend::~CustomerBackend() {
    m_db.close();
    // Qt wants no handle to a connection left when it is removed, so the member is replaced by an
    // empty one first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Values are bound by position, one for each question mark. A statement that cannot be prepared
// leaves `done` false and ends in the same exception as one that fails while running.
void CustomerBackend::exec(const QString& statement, const QVariantList& values) {
    QSqlQuery query(m_db);
    bool done = false;
    if (values.isEmpty()) {
        done = query.exec(statement);
    } else if (query.prepare(statement)) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        done = query.exec();
    }
    if (!done)
        throw std::runtime_error(statement.toStdString() + ": " +
                                 query.lastError().text().toStdString());
}

QVariant CustomerBackend::scalar(const QString& statement) {
    QSqlQuery query(m_db);
    // A query without any row counts as a failure too, so callers get a value or an exception.
    if (!query.exec(statement) || !query.next())
        throw std::runtime_error(statement.toStdString() + ": " +
                                 query.lastError().text().toStdString());
    return query.value(0);
}

bool writeOneMixerSettings(const QString& localdir, const QString& dataFolder) {
    return IniDocument::update(zvpath::join(localdir, QStringLiteral("ZV2X.ini")),
                               [&](IniDocument& ini) {
                                   ini.writeInteger("modul0", "mischeranz", 1);
                                   ini.writeString("modul0", "mischer0", "M1");
                                   // The table names carry no schema, so they do not lead to the
                                   // tables of a PostgreSQL backend, which lie in a schema of its
                                   // own.
                                   ini.writeString("modul0", "outdatenbank", "DVK_OUT");
                                   ini.writeString("modul0", "indatenbank", "DVK_IN");
                                   ini.writeString("Directorys", "Datafolder", dataFolder);
                               });
}

// Port and password are not written; the backend's own connection does without them as well.
void writeConnectionIni(const QString& localdir, const ConnectionSettings& settings) {
    IniDocument::update(zvpath::join(localdir, QStringLiteral("DravikIF.ini")),
                        [&](IniDocument& ini) {
                            const QString s = QStringLiteral("Connection");
                            ini.writeString(s, QStringLiteral("Driver"), settings.driver);
                            ini.writeString(s, QStringLiteral("Host"), settings.host);
                            ini.writeString(s, QStringLiteral("Database"), settings.database);
                            ini.writeString(s, QStringLiteral("User"), settings.user);
                        });
}
