#include "apps/main/eventscan.h"

#include "apps/main/eventresume.h"
#include "apps/main/eventscanlog.h"
#include "shared/link/zvfe.h"
#include "shared/model/zvclock.h"

#include <QTimer>

#include <utility>

namespace {

constexpr int deviceIdCount = 65536;
// The sweep of expired deferred completions runs on every sixth tick (1.2 s).
constexpr uint8_t ticksPerSweep = 5;

} // namespace

TEventScan::TEventScan(TZVFE& link, TBlockTrans& blocks, EventScanHooks hooks,
                       EventScanOptions options, QObject* parent)
    : QObject(parent), Poller(new QTimer(this)), m_link(link), m_blocks(blocks),
      m_hooks(std::move(hooks)), m_options(std::move(options)), m_routes(routeTable()),
      m_reader(link.eventfiles()), m_history(link.transports(), m_options.lockTimeoutMs),
      m_deviceValues(deviceIdCount, 0) {
    setObjectName(QStringLiteral("EventScan"));
    Poller->setInterval(m_options.interval);
    connect(Poller, &QTimer::timeout, this, &TEventScan::PollerTimer);
}

TEventScan::~TEventScan() = default;

void TEventScan::EnableModule(unsigned n) {
    if (n < m_modules.size())
        m_modules.set(n);
}

ZvDateTime TEventScan::now() const { return m_options.clock ? m_options.clock() : zvclock::now(); }

void TEventScan::later(std::function<void()> call) { m_calls.push_back(std::move(call)); }

void TEventScan::PollerTimer() {
    if (m_state == EventScanState::BeforeFirstTick)
        start();
    if (m_state == EventScanState::AtFirstEvent) {
        event20 event;
        EventRecordNo recno = m_recno;
        if (m_reader.readevent(event, EventReadMode::First, QString(), 0, recno) ==
            ZvResult::Done) {
            m_recno = recno;
            m_state = EventScanState::Following;
            process(event, recno);
        }
        endTick();
        return;
    }
    if (m_state != EventScanState::AfterLastTransport && m_state != EventScanState::Following) {
        endTick();
        return;
    }
    // While a history write does not land, no further event is handled: the writes waiting
    // are tried first, then the event that held, then the events after it.
    bool going = !m_history.failing() || retryWrites();
    int budget = m_options.eventsPerTick;
    if (going && m_held) {
        const auto [event, recno] = *m_held;
        m_held.reset();
        going = process(event, recno);
        --budget;
    }
    for (; going && budget > 0; --budget) {
        event20 event;
        EventRecordNo recno = m_recno;
        if (m_follower.next(event, recno) != ZvResult::Done)
            break;
        m_recno = recno;
        going = process(event, recno);
    }
    if (++m_ticks > ticksPerSweep) {
        m_ticks = 0;
        // A completion due now may be cancelled by an event still held back.
        if (going)
            sweep();
    }
    endTick();
}

bool TEventScan::retryWrites() {
    if (!m_history.lock()) {
        m_history.countLockWait();
        return false;
    }
    return m_history.flush();
}

void TEventScan::start() {
    if (!m_history.lock()) {
        m_history.countLockWait();
        return;
    }
    m_enabled.fill(true);
    transport last;
    const ZvResult read = m_history.read(last, FahrtReadMode::Last);
    if (read == ZvResult::NoMore) {
        m_state = EventScanState::AtFirstEvent;
        m_resume = EventResume::EmptyHistory;
        return;
    }
    if (read != ZvResult::Done) {
        // Starting from the first event would append every transport again; the history's
        // start-up repair leaves a readable last record, so wait for one.
        if (std::exchange(m_lastRecordRefused, true))
            return;
        qCWarning(eventScanCategory).noquote()
            << QStringLiteral("the last record of %1 cannot be read (result %2); the event "
                              "processing waits for it")
                   .arg(m_link.transports().path())
                   .arg(static_cast<int>(read));
        return;
    }
    m_history.relinkTail();
    // A transport that the start-up repair closed stays closed: no later completion of its
    // zone may rewrite its end.
    if ((last.flags & transportFlagOpen) != 0 && (last.flags & transportFlagClosed) == 0)
        AddOpenTransport(last);
    standAfterLastTransport(last);
}

void TEventScan::standAfterLastTransport(const transport& last) {
    m_recno = EventRecordNo{last.eventrecord};
    if (standOnEvent(m_reader, m_recno, last.lasttime)) {
        m_state = EventScanState::AfterLastTransport;
        m_resume = EventResume::LastEvent;
        return;
    }
    // Going back to the first event would append every transport of the events again.
    if (standOnLastEventAtOrBefore(m_reader, m_link.eventfiles().folder(), last.lasttime)) {
        m_state = EventScanState::AfterLastTransport;
        m_resume = EventResume::LastEventTime;
        qCWarning(eventScanCategory).noquote()
            << QStringLiteral("the event of the last transport (TAN %1, event record %2) is "
                              "gone; events are taken up after the last one of its time")
                   .arg(last.tan)
                   .arg(last.eventrecord);
        return;
    }
    m_state = EventScanState::AtFirstEvent;
    m_resume = EventResume::NoEarlierEvent;
}

bool TEventScan::process(const event20& event, EventRecordNo recno) {
    if (event.type >= typeCount || !m_enabled[event.type])
        return true;
    if (!m_history.lock()) {
        m_history.countLockWait();
        m_held.emplace(event, recno);
        return false;
    }
    m_enabled[event.type] = HandleEvent(event, recno);
    // What a handler changes in memory before its append is set again to the same value when
    // the event is handled again, or was done once for good (completions that fell due), so the
    // event is handled again as if for the first time.
    if (m_history.appendOwed()) {
        m_held.emplace(event, recno);
        return false;
    }
    ++m_counts.events;
    return !m_history.failing();
}

void TEventScan::sweep() {
    event20 none{};
    m_deferred.set(0, false, none, now());
    if (!m_deferred.waiting())
        return;
    if (!m_history.lock()) {
        m_history.countLockWait();
        return;
    }
    for (const event20& due : m_deferred.takeDue(now()))
        CompleteTransports(due);
}

void TEventScan::endTick() {
    m_history.unlock();
    if (const bool writable = !m_history.failing(); writable != m_historyWritable) {
        m_historyWritable = writable;
        if (m_hooks.HistoryWritable)
            later([this, writable] { m_hooks.HistoryWritable(writable); });
    }
    std::vector<std::function<void()>> calls;
    calls.swap(m_calls);
    for (const std::function<void()>& call : calls)
        call();
}
