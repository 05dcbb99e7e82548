#pragma once

#include <QString>

// How DravikIF reaches the customer's database, set at installation in "DravikIF.ini" of the
// local data directory, section "Connection":
//
//   Driver    Qt Sql driver: "QOCI" (Oracle, the default), "QPSQL" or "QSQLITE"
//   Host      host name, or the folder of a local server's socket; empty for Oracle's net
//             service names and for SQLite
//   Port      0 for the driver's default
//   Database  Oracle net service name, PostgreSQL database, or SQLite file
//   User      login name
//
// The password is a secret of the installation and lives in no ini file: it comes from the
// environment variable DRAVIKIF_PASSWORD, else from the file "DravikIF.pwd" beside the ini
// file, which must be readable by its owner only. It is never logged or shown.
struct ConnectionSettings {
    QString driver = QStringLiteral("QOCI");
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString password;
};

struct ConnectionSettingsResult {
    ConnectionSettings settings;
    // Why the password file was not used (empty when it was fine or absent).
    QString passwordProblem;
};

namespace connectionsettings {

inline constexpr char16_t iniFileName[] = u"DravikIF.ini";
inline constexpr char16_t passwordFileName[] = u"DravikIF.pwd";
inline constexpr char passwordVariable[] = "DRAVIKIF_PASSWORD";

ConnectionSettingsResult read(const QString& localdir);

} // namespace connectionsettings
