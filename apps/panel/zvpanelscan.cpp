/*
 * Runs scan passes on a worker thread and shares the results with the GUI by turns. Each turn of
 * run() reads a pass, carries out a requested mass confirm, compacts and raises m_ready, then
 * sleeps until releasedata() clears the flag or terminate() sets m_stop. m_mutex does not cover
 * the rings: their handover rests on the release and acquire order of m_ready.
 */
#include "apps/panel/zvpanelscan.h"

#include "shared/model/zvclock.h"
#include "shared/plant/historylock.h"

ZVPanelScan::ZVPanelScan(QString copyPath, OptionsSource options, NoticeHandler notice, Clock clock,
                         std::chrono::milliseconds poll)
    : m_copyPath(std::move(copyPath)), m_options(std::move(options)), m_notice(std::move(notice)),
      m_clock(clock ? std::move(clock) : Clock([] { return zvclock::now(); })), m_poll(poll),
      m_scan(std::make_unique<PanelScan>(m_copyPath)) {}

ZVPanelScan::~ZVPanelScan() { terminate(); }

// Does nothing while a thread exists or once terminate() has run, since m_stop is never cleared
// again.
void ZVPanelScan::start() {
    const std::lock_guard lock(m_mutex);
    if (!m_thread.joinable() && !m_stop)
        m_thread = std::thread([this] { run(); });
}

void ZVPanelScan::terminate() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Joined outside the lock, because run() needs m_mutex to leave its wait.
    if (m_thread.joinable())
        m_thread.join();
}

int ZVPanelScan::ringcount(int ring) const { return m_scan->ring(ring).count(); }

bool ZVPanelScan::getringentry(int n, int ring, transport& record) const {
    const TransportRing& r = m_scan->ring(ring);
    const int slot = r.slotof(n);
    // An entry that is not held copies slot 0, so record is overwritten even when the result is
    // false.
    record = r.slots[slot < 0 ? 0 : slot];
    return slot >= 0 && !(record.ownoffset == 0 && record.error == 0);
}

void ZVPanelScan::releasedata() {
    m_ready.store(false, std::memory_order_release);
    m_wake.notify_all();
}

void ZVPanelScan::run() {
    for (;;) {
        const PanelOptions options = m_options();
        m_scan->readpass(options);
        // The exchange takes and clears the request in one step, so it is served once; a mask set
        // later waits for the next pass.
        const uint16_t mask = m_mask.exchange(0, std::memory_order_acq_rel);
        if (mask != 0) {
            if (m_notice)
                m_notice(QStringLiteral("Shift+F11 Start!"));
            const ManConfirmCounts counts =
                m_scan->setmanconfirm(masterHistoryPath(options.dirs.dbdir), mask);
            if (m_notice)
                m_notice(manconfirmtext(counts));
        }
        m_scan->compact(options, m_clock());
        m_passes.fetch_add(1, std::memory_order_acq_rel);
        m_ready.store(true, std::memory_order_release);
        std::unique_lock lock(m_mutex);
        // releasedata() clears m_ready without m_mutex, so its notify can fall between this test
        // and the wait; the timeout limits that delay to one poll.
        while (!m_stop && m_ready.load(std::memory_order_acquire))
            m_wake.wait_for(lock, m_poll);
        if (m_stop)
            return;
    }
}

QString manconfirmtext(const ManConfirmCounts& counts) {
    if (counts.failed == 0)
        return QStringLiteral("Shift+F11 Done!");
    return QStringLiteral("Shift+F11: %1 confirmed, %2 FAILED (not written)!")
        .arg(counts.confirmed)
        .arg(counts.failed);
}
