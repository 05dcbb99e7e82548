#pragma once

#include "apps/custif/connectionsettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// A customer database for one test: the PostgreSQL server of the test program with a schema
// of the test's own, or an SQLite file. It makes the customer's two tables and gives the
// settings DravikIF connects with and the table names it is configured with.
class CustomerBackend {
  public:
    enum class Kind { PostgreSql, Sqlite };

    explicit CustomerBackend(Kind kind);
    ~CustomerBackend();

    Kind kind() const { return m_kind; }
    const ConnectionSettings& settings() const { return m_settings; }
    QString outTable() const { return m_prefix + QStringLiteral("DVK_OUT"); }
    QString inTable() const { return m_prefix + QStringLiteral("DVK_IN"); }

    // Runs a statement with bound values on the test's own connection; throws on failure.
    void exec(const QString& statement, const QVariantList& values = {});
    // The first value of the first row of a query.
    QVariant scalar(const QString& statement);
    QSqlDatabase& db() { return m_db; }

  private:
    Kind m_kind;
    QString m_connectionName;
    QString m_prefix;
    ConnectionSettings m_settings;
    std::unique_ptr<QTemporaryDir> m_sqliteDir;
    QSqlDatabase m_db;
};

// Writes DravikIF.ini for the backend into the local data directory.
void writeConnectionIni(const QString& localdir, const ConnectionSettings& settings);
// Writes a ZV2X.ini into the local data directory that gives the module one mixer, "M1", the
// tables DVK_OUT and DVK_IN and the shared data folder; false when it could not be written.
bool writeOneMixerSettings(const QString& localdir, const QString& dataFolder);
