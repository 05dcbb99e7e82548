/*
 * Sets up a private PostgreSQL server for a test program and runs it as a child process. The
 * constructor creates the cluster with initdb and goes straight on to start(), which returns once
 * the server accepts connections on its socket. The initdb and server command lines pass through
 * asServerUser(), so the user they run as is chosen in one place. The cluster lives as long as the
 * object, so a test can call stop() and then start() and find its data again.
 */
#include "tests/custif/pgserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <signal.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const QString binFolder = QStringLiteral("/usr/lib/postgresql/15/bin/");
constexpr uid_t nobodyId = 65534;

void require(bool condition, const QString& what) {
    if (!condition)
        throw std::runtime_error(what.toStdString());
}

} // namespace

// If a later step throws, the destructor does not run, but the members are still destroyed:
// m_server, declared last, goes first and kills its process, then m_dir removes the folder.
PgServer::PgServer() : m_dir(QStringLiteral("/tmp/custif-pg-XXXXXX")) {
    require(m_dir.isValid(), QStringLiteral("cannot create the server's folder"));
    require(QFile::exists(binFolder + QStringLiteral("initdb")),
            QStringLiteral("PostgreSQL 15 is not installed (scripts/install-deps)"));
    // QTemporaryDir makes the folder for its owner alone, so without the change of owner nobody
    // could not create the cluster or the socket in it.
    if (geteuid() == 0)
        require(chown(QFile::encodeName(m_dir.path()).constData(), nobodyId, nobodyId) == 0,
                QStringLiteral("cannot give the server's folder to nobody"));

    QProcess initdb;
    initdb.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command = asServerUser(
        binFolder + QStringLiteral("initdb"),
        {QStringLiteral("-D"), m_dir.path() + QStringLiteral("/data"), QStringLiteral("-U"),
         QString::fromLatin1(superuser), QStringLiteral("-A"), QStringLiteral("trust"),
         QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync")});
    initdb.start(command.first(), command.mid(1));
    require(initdb.waitForFinished(120000) && initdb.exitCode() == 0,
            QStringLiteral("initdb failed: ") + QString::fromLocal8Bit(initdb.readAll()));
    start();
}

PgServer::~PgServer() {
    // After stop() m_server is null and stop() must not be called again.
    if (running())
        stop();
}

QStringList PgServer::asServerUser(const QString& program, const QStringList& arguments) const {
    if (geteuid() != 0)
        return QStringList{program} + arguments;
    // The parent-death signal set before the change of user is cleared by it: setpriv sets it
    // again afterwards.
    return QStringList{QStringLiteral("setpriv"),          QStringLiteral("--reuid=65534"),
                       QStringLiteral("--regid=65534"),    QStringLiteral("--clear-groups"),
                       QStringLiteral("--pdeathsig=TERM"), program} +
           arguments;
}

void PgServer::start() {
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server->setStandardOutputFile(QProcess::nullDevice());
    // A test program that crashes takes its server with it (smart shutdown: its clients are gone
    // with it).
    m_server->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // An empty listen_addresses turns TCP off, and -k puts the socket beside the data folder.
    // Without fsync a power cut could ruin the cluster, which does not matter for data thrown away
    // after the tests.
    const QStringList command = asServerUser(
        binFolder + QStringLiteral("postgres"),
        {QStringLiteral("-D"), m_dir.path() + QStringLiteral("/data"), QStringLiteral("-k"),
         m_dir.path(), QStringLiteral("-c"), QStringLiteral("listen_addresses="),
         QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"),
         QStringLiteral("log_min_messages=fatal"), QStringLiteral("-c"),
         QStringLiteral("timezone=UTC")});
    m_server->start(command.first(), command.mid(1));
    require(m_server->waitForStarted(10000), QStringLiteral("the server did not start"));
    waitUntilReady();
}

void PgServer::waitUntilReady() {
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        require(running(), QStringLiteral("the server ended during start-up"));
        QProcess ready;
        ready.start(binFolder + QStringLiteral("pg_isready"),
                    {QStringLiteral("-q"), QStringLiteral("-h"), m_dir.path(), QStringLiteral("-U"),
                     QString::fromLatin1(superuser)});
        // pg_isready exits with 0 once connections are accepted, and with another code while the
        // server still starts or does not answer.
        if (ready.waitForFinished(5000) && ready.exitCode() == 0)
            return;
        QThread::msleep(50);
    }
    throw std::runtime_error("the server did not get ready");
}

// Needs a started server. QProcess::terminate() would send SIGTERM, on which PostgreSQL waits for
// its clients to leave.
void PgServer::stop() {
    // setpriv runs the server in its own process, so the signal reaches the server itself.
    ::kill(pid_t(m_server->processId()), SIGINT);
    require(m_server->waitForFinished(30000), QStringLiteral("the server did not stop"));
    m_server.reset();
}

PgServer& pgServer() {
    // Built at the first call and destroyed at program exit. If the constructor throws, the next
    // call tries again.
    static PgServer server;
    return server;
}
