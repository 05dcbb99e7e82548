/*
 * Runs a background thread that owns a HistoryMirror and lets it make one pass per round, with a
 * pause in between. copyhistory leaves paths and a request under m_mutex, run collects them at the
 * start of its next round, and the counts travel back the same way. File work runs with the mutex
 * released, so setters and getters do not wait for a copy. Once terminate has set m_stop, start
 * does nothing.
 */
#include "shared/plant/zvhistcopy.h"

#include "shared/model/zvbasic.h"
#include "shared/plant/historylock.h"
#include "shared/plant/plantlog.h"

namespace {

const QString copyFailed = QStringLiteral("Copying History-File failed");

} // namespace

ZVHistCopy::ZVHistCopy(const MirrorOptions& options, std::chrono::milliseconds interval)
    : m_options(options), m_interval(interval) {}

ZVHistCopy::~ZVHistCopy() { terminate(); }

void ZVHistCopy::setNoticeHandler(NoticeHandler handler) {
    const std::lock_guard lock(m_mutex);
    m_notice = std::move(handler);
}

bool ZVHistCopy::copyhistory(const QString& dbdir) {
    TZVBasic basic;
    const bool known = basic.setdbdir(dbdir) && !basic.getzvdir().localdir.isEmpty();
    if (!known)
        qCWarning(lcPlant).noquote()
            << QStringLiteral("no local data directory for the copy of the history of %1")
                   .arg(dbdir);
    // Both paths change under one lock, so run never pairs a new history with an old copy. The
    // thread is not woken; it sees the request after its pause.
    const std::lock_guard lock(m_mutex);
    m_historyPath = known ? masterHistoryPath(basic.getzvdir().dbdir) : QString();
    m_copyPath = known ? historyCopyPath(basic.getzvdir().localdir) : QString();
    m_copyWanted = known;
    return known;
}

void ZVHistCopy::start() {
    const std::lock_guard lock(m_mutex);
    if (!m_thread.joinable() && !m_stop)
        m_thread = std::thread([this] { run(); });
}

void ZVHistCopy::terminate() {
    {
        // Set under the mutex, so the stop cannot slip in between the waiting thread's check and
        // its sleep. The join comes after the unlock, because run needs the mutex to finish.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool ZVHistCopy::running() const {
    const std::lock_guard lock(m_mutex);
    return m_thread.joinable() && !m_stop;
}

MirrorCounts ZVHistCopy::counts() const {
    const std::lock_guard lock(m_mutex);
    return m_counts;
}

QString ZVHistCopy::historyPath() const {
    const std::lock_guard lock(m_mutex);
    return m_historyPath;
}

QString ZVHistCopy::copyPath() const {
    const std::lock_guard lock(m_mutex);
    return m_copyPath;
}

void ZVHistCopy::notice(const QString& text) {
    qCWarning(lcPlant).noquote() << text;
    NoticeHandler handler;
    {
        const std::lock_guard lock(m_mutex);
        // Copied out and called after the unlock, so a handler may use this object's getters
        // without a deadlock.
        handler = m_notice;
    }
    if (handler)
        handler(text);
}

void ZVHistCopy::run() {
    for (;;) {
        bool copyWanted = false;
        {
            std::unique_lock lock(m_mutex);
            if (m_stop)
                return;
            copyWanted = m_copyWanted;
            // Cleared before copying, so a request made during the copy is kept for the next
            // round.
            m_copyWanted = false;
            // A new data folder, or the first one, gets a mirror of its own.
            if (copyWanted || (m_mirror && m_mirror->historyPath() != m_historyPath))
                m_mirror =
                    m_historyPath.isEmpty()
                        ? nullptr
                        : std::make_unique<HistoryMirror>(m_historyPath, m_copyPath, m_options);
        }
        if (m_mirror) {
            if (copyWanted) {
                const ZvResult copied = m_mirror->initialcopy();
                if (copied != ZvResult::Done && copied != ZvResult::NoMore)
                    notice(copyFailed);
            }
            m_mirror->pass();
        }
        std::unique_lock lock(m_mutex);
        if (m_mirror)
            m_counts = m_mirror->counts();
        m_wake.wait_for(lock, m_interval, [this] { return m_stop; });
    }
}
