#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A throw-away PostgreSQL 15 server for the tests: initdb into a temporary folder, trust
// authentication, reachable only through a unix socket in that folder. The server refuses to
// run as root, so when the tests run as root (as in CI) initdb and the server run as the user
// "nobody", who then owns the folder. Every failure throws, so that a missing server fails the
// tests instead of skipping them. The server and its sessions run in UTC, whatever the zone of
// the machine, so that a test can put the plant PC in another zone.
class PgServer {
  public:
    static constexpr char superuser[] = "postgres";

    PgServer();
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // The folder of the socket, which Qt's PostgreSQL driver takes as host name.
    QString socketFolder() const { return m_dir.path(); }

    void start();
    // Fast shutdown: the server ends its clients' sessions and stops.
    void stop();
    bool running() const { return m_server && m_server->state() == QProcess::Running; }

  private:
    QStringList asServerUser(const QString& program, const QStringList& arguments) const;
    void waitUntilReady();

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
};

// The one server of a test program, started at first use.
PgServer& pgServer();
