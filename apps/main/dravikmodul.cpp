/*
 * Turns mixer fillings and bottle arrivals into entries of the exchange files. LoadMixers fills
 * the mixer table and so opens the way for RecordSampleBottle, which looks a device up there,
 * reads its batch data and writes the bottle's section at once. Arrivals take another path: they
 * wait in m_queue, which postNextRequest empties by at most one bottle per call, first on the
 * arrival itself and then on timer ticks. The mixer table, shared folder and error text are shared
 * between threads under m_mutex; the queue and the timer have no lock and belong to the main
 * thread.
 */
#include "apps/main/dravikmodul.h"

#include "platform/zvpath.h"
#include "shared/plant/exchangefiles.h"
#include "shared/services/inidocument.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(dravikCategory, "zelva.dravik")

namespace {

const QString modulSection = QStringLiteral("modul0");
const QString unnamedMixer = QStringLiteral("---");

// The texts the module shows.
const QString setupFailed = QStringLiteral("Dravik read setup failed!");
const QString noMixers = QStringLiteral("Mischeranzahl = 0!");
const QString outFailed = QStringLiteral("dravik_out failed!");
const QString listFailed = QStringLiteral("dravik_TBH_List failed!");
const QString inFailed = QStringLiteral("dravik_in failed!");

} // namespace

TDravikModul::TDravikModul(QString localdir, QObject* parent)
    : QObject(parent), m_localdir(std::move(localdir)) {
    m_postTimer.setInterval(postInterval);
    // A tick that posts the last bottle leaves the timer running; the following tick finds the
    // queue empty and stops it.
    connect(&m_postTimer, &QTimer::timeout, this, [this] {
        if (m_queue.empty())
            m_postTimer.stop();
        else
            postNextRequest();
    });
}

TDravikModul::~TDravikModul() {
    for (const Arrival& arrival : m_queue)
        qCWarning(dravikCategory).noquote()
            << "The arrival of bottle" << exchangefiles::bottleText(arrival.bottle) << "at"
            << exchangefiles::formatTime(toQDateTime(arrival.time))
            << "was not handed to the customer interface.";
}

// Takes m_mutex itself, and std::mutex is not recursive, so a caller must not hold it. The signal
// goes out after the lock is released, so a directly connected slot can call errortext() without
// deadlock.
void TDravikModul::seterror(const QString& text, const QString& detail) {
    {
        const std::lock_guard lock(m_mutex);
        m_error = text;
    }
    qCWarning(dravikCategory).noquote() << text << detail;
    Q_EMIT errorChanged(text);
}

QString TDravikModul::errortext() const {
    const std::lock_guard lock(m_mutex);
    return m_error;
}

QList<TDravikModul::Mixer> TDravikModul::mixers() const {
    const std::lock_guard lock(m_mutex);
    return m_mixers;
}

bool TDravikModul::LoadMixers(const QString& dbdir) {
    // Relative folders (the settings' "none" among them) would depend on the current directory.
    if (!QDir::isAbsolutePath(dbdir) || !QDir::isAbsolutePath(m_localdir)) {
        seterror(setupFailed, QStringLiteral("The data folders %1 and %2 must be full paths.")
                                  .arg(dbdir, m_localdir));
        return false;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_dbdir = zvpath::folder(dbdir);
    }
    // Set after the table and folder are in place, since RecordSampleBottle on the other thread
    // does nothing until it sees true.
    m_loaded = readMixers();
    return m_loaded;
}

bool TDravikModul::readMixers() {
    const QString path = zvpath::join(m_localdir, QStringLiteral("ZV2X.ini"));
    IniDocument ini;
    // A missing ini in an existing folder passes here and ends as a mixer count of 0 below; an ini
    // that exists but cannot be opened, or a missing folder, is a setup error.
    if ((!ini.open(path) && QFileInfo::exists(path)) || !QFileInfo(m_localdir).isDir()) {
        seterror(setupFailed, ini.errorString().isEmpty() ? path : ini.errorString());
        return false;
    }
    const int32_t count = ini.readInteger(modulSection, QStringLiteral("mischeranz"), 0);
    if (count == 0) {
        seterror(noMixers, path);
        return false;
    }
    if (count < 0 || count > maxMixers) {
        seterror(setupFailed, QStringLiteral("mischeranz = %1 in %2 is no mixer count (1 to %3).")
                                  .arg(count)
                                  .arg(path)
                                  .arg(maxMixers));
        return false;
    }
    QList<Mixer> mixers;
    for (int32_t i = 0; i < count; ++i) {
        const QString name =
            ini.readString(modulSection, QStringLiteral("mischer%1").arg(i), unnamedMixer);
        const int32_t address =
            ini.readInteger(modulSection, QStringLiteral("mischerdev%1").arg(i), 0);
        // An address that does not fit the sender byte would match a foreign device.
        if (address < 0 || address > 255) {
            seterror(setupFailed,
                     QStringLiteral("mischerdev%1 = %2 in %3 is no device address; mixer %4 is "
                                    "left out.")
                         .arg(i)
                         .arg(address)
                         .arg(path, name));
            continue;
        }
        mixers.append({name, static_cast<uint8_t>(address)});
    }
    // Locked only now because seterror in the loop takes the same mutex; mixers() sees the old
    // table or the whole new one.
    const std::lock_guard lock(m_mutex);
    m_mixers = mixers;
    return true;
}

void TDravikModul::RecordSampleBottle(uint16_t id, uint16_t bottle, ZvDateTime time) {
    if (!m_loaded)
        return;
    QString mixer;
    QString dbdir;
    {
        const std::lock_guard lock(m_mutex);
        // The low byte of id is the address: 0x0312 gives 0x12, which matches a mischerdev of 18.
        // With equal addresses the first mixer in the table wins.
        const uint8_t address = static_cast<uint8_t>(id & 0xFF);
        const auto found = std::find_if(m_mixers.cbegin(), m_mixers.cend(),
                                        [address](const Mixer& m) { return m.address == address; });
        if (found == m_mixers.cend())
            return;
        // Copied out so that the file work below runs without the lock and seterror can take it.
        mixer = found->name;
        dbdir = m_dbdir;
    }
    QString error;
    const std::optional<exchangefiles::BatchValues> batch =
        exchangefiles::readBatchData(exchangefiles::outFilePath(m_localdir), mixer, &error);
    if (!batch) {
        ++m_lostBottles;
        seterror(outFailed, error);
        return;
    }
    const exchangefiles::BottleRecord record{mixer, exchangefiles::formatTime(toQDateTime(time)),
                                             *batch};
    if (!exchangefiles::writeBottle(exchangefiles::bottleListPath(dbdir), bottle, record, &error)) {
        ++m_lostBottles;
        seterror(listFailed, error);
    }
}

void TDravikModul::ReportSampleArrival(uint16_t bottle, ZvDateTime time) {
    m_queue.push_back({bottle, time});
    postNextRequest();
    // Calling start() on a running timer would begin its interval anew, so arrivals less than a
    // second apart would keep putting off the tick.
    if (!m_queue.empty() && !m_postTimer.isActive())
        m_postTimer.start();
}

TDravikModul::PostResult TDravikModul::postNextRequest() {
    if (m_queue.empty())
        return PostResult::Idle;
    // Checked here too because arrivals are queued even when LoadMixers refused the folder.
    if (!QDir::isAbsolutePath(m_localdir)) {
        seterror(inFailed,
                 QStringLiteral("The local data folder %1 is no full path.").arg(m_localdir));
        return PostResult::Failed;
    }
    const QString path = exchangefiles::inFilePath(m_localdir);
    // The main thread never waits for DravikIF: a held lock is tried again at the next tick.
    const exchangefiles::ExchangeLock lock(path, 0);
    // The lock stays held until return, so the check of send and the write below are one step for
    // others that use it.
    if (!lock.isLocked())
        return PostResult::Waiting;
    QString error;
    const std::optional<exchangefiles::SampleRequest> request =
        exchangefiles::readSampleRequest(path, &error);
    if (!request) {
        seterror(inFailed, error);
        return PostResult::Failed;
    }
    if (request->send)
        return PostResult::Waiting;
    const Arrival next = m_queue.front();
    if (!exchangefiles::writeSampleRequest(path, next.bottle, toQDateTime(next.time), &error)) {
        seterror(inFailed, error);
        return PostResult::Failed;
    }
    // Removed only after the write succeeded; a bottle that failed stays at the front and keeps
    // its turn.
    m_queue.pop_front();
    return PostResult::Posted;
}
