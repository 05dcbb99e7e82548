#pragma once

#include "apps/main/deferredcompletion.h"
#include "apps/main/eventfollower.h"
#include "apps/main/eventscanhistory.h"
#include "apps/main/eventscanhooks.h"
#include "apps/main/opentransports.h"
#include "shared/link/eventreader.h"
#include "shared/model/event20.h"
#include "shared/model/transport.h"
#include "shared/model/zvdatetime.h"

#include <QObject>

#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QTimer;
class TBlockTrans;
class TZVFE;

// Where the event processing stands in the event files.
enum class EventScanState : uint8_t {
    BeforeFirstTick = 0,
    AtFirstEvent = 1,       // the next tick takes the first event of the event files
    AfterLastTransport = 2, // positioned on the event of the history's last transport
    Following = 3,
};

// How a restart found its place in the events.
enum class EventResume : uint8_t {
    None,           // before the first tick
    EmptyHistory,   // no transport yet: from the first event
    LastEvent,      // after the event the last transport names
    LastEventTime,  // that event is gone: after the last event at or before the transport's time
    NoEarlierEvent, // every event is later than the last transport: from the first event
};

struct EventScanOptions {
    std::chrono::milliseconds interval{200};
    int eventsPerTick = 10000;
    // How long a tick waits for the history lock that another writer holds; the GUI thread waits
    // that long at most, then the events wait for the next tick.
    int lockTimeoutMs = 100;
    // The PC's time, which the deferred completions run on; zvclock::now when empty.
    std::function<ZvDateTime()> clock;
};

// Counts for a status line or a test.
struct EventScanCounts {
    uint64_t events = 0;        // events handled (one handled again after a failed write once)
    uint64_t notFollowed = 0;   // transports appended while every slot of the table was in use
    uint64_t blocksInvalid = 0; // block events whose block was not found whole in the log
};

// The event processing of the main program: turns the events of the event files into the
// transports of the master history. Its timer Poller (200 ms) reads up to 10,000 new events a
// tick and hands each to HandleEvent, which starts, numbers, updates, completes and confirms
// transports. A new state of a transport is appended to the history as the newest record of its
// TAN; details that arrive while it runs rewrite its latest record in place. The running
// transports are held in a table of open transports.
//
// Lives on the main thread; Poller, PollerTimer and every call run there. The tick takes the
// history lock for its writes (shared with mass confirm and the station panel) and calls the
// hooks after giving it back. Nothing here shows a window.
//
// A history write that does not land (a full disk) holds the processing at its event: the next
// ticks try the writes waiting again, then that event, then the events after it, in order, so no
// transport is skipped and none is appended twice.
class TEventScan : public QObject {
    Q_OBJECT

  public:
    static constexpr int typeCount = 64;

    // link must be open on the master history (Server mode) and outlive the object, and so
    // must blocks, the block transfer that reads the central controls' blocks back out of the
    // log. Poller is created stopped; the start-up sequence starts it after the zone flags and
    // modules are set.
    TEventScan(TZVFE& link, TBlockTrans& blocks, EventScanHooks hooks = {},
               EventScanOptions options = {}, QObject* parent = nullptr);
    ~TEventScan() override;

    QTimer* Poller;

    // One tick of Poller.
    void PollerTimer();

    // A zone whose central control reports no TAN in its completions (its zv13zone setting).
    void SetZoneFlag(uint8_t zone, uint8_t value) { m_zoneFlags[zone] = value; }
    // Module switch n (0: the customer module); n of 32 or more changes nothing.
    void EnableModule(unsigned n);

    uint8_t zoneFlag(uint8_t zone) const { return m_zoneFlags[zone]; }
    bool moduleEnabled(unsigned n) const { return n < m_modules.size() && m_modules.test(n); }

    EventScanState scanstate() const { return m_state; }
    EventResume resume() const { return m_resume; }
    bool typeEnabled(uint8_t type) const { return type < typeCount && m_enabled[type]; }
    const OpenTransports& opentransports() const { return m_open; }
    const transport& pendingTransport(uint8_t zone) const { return m_pending[zone]; }
    const DeferredCompletions& deferred() const { return m_deferred; }
    const EventScanCounts& counts() const { return m_counts; }
    const HistoryWriteCounts& historyCounts() const { return m_history.counts(); }

  private:
    using Handler = void (TEventScan::*)(const event20&, EventRecordNo);
    struct Route {
        uint8_t type;
        Handler handle;
    };
    static const Route routes[];
    static std::array<Handler, typeCount> routeTable();

    // Handles one event of a tick (with the history locked); false for an event type it does
    // not know, which the tick then stops passing on for the rest of the run.
    bool HandleEvent(const event20& event, EventRecordNo recno);

    // Ticks.
    void start();
    void standAfterLastTransport(const transport& last);
    // Handles one event read; false when the history lock could not be had or the event's
    // append did not land (the event then waits for the next tick), or when another of its
    // writes did not land (no further event is handled until it has).
    bool process(const event20& event, EventRecordNo recno);
    // Takes the lock and writes what waits from failed writes; true when all of it landed.
    bool retryWrites();
    void sweep();
    void endTick();
    ZvDateTime now() const;
    void later(std::function<void()> call);

    // Event handlers (eventscanhandlers.cpp).
    void TransportStart(const event20& e, EventRecordNo recno);
    void CcToDevice(const event20& e, EventRecordNo recno);
    void TransportDone(const event20& e, EventRecordNo recno);
    void ErrorCode(const event20& e, EventRecordNo recno);
    void StationReport(const event20& e, EventRecordNo recno);
    void ZoneState(const event20& e, EventRecordNo recno);
    void TanAssigned(const event20& e, EventRecordNo recno);
    void ArrivalMailWanted(const event20& e, EventRecordNo recno);
    void ReportedTan(const event20& e, EventRecordNo recno);
    void Counter(const event20& e, EventRecordNo recno);
    void Confirm(const event20& e, EventRecordNo recno);
    void TransportCode(const event20& e, EventRecordNo recno);
    void DeviceValue(const event20& e, EventRecordNo recno);
    // Transport blocks "1", "2" and "3" (eventscanblocks.cpp).
    void TransportBlock(const event20& e, EventRecordNo recno);

    // Operations on the open transports.
    void AddOpenTransport(const transport& t);
    // False when the transport was to be appended and that did not land.
    bool UpdateOpenTransport(transport& t, uint8_t kind);
    void CompleteTransports(const event20& e);
    void DeferCompletion(const event20& e, bool request);
    void SetZoneError(uint8_t zone, int16_t code);
    void SetTransportCode(const event20& e);
    void MarkArrivalMail(const event20& e);
    void ApplyStationReport(const event20& e);
    void ConfirmTransport(const event20& e, EventRecordNo recno);
    // Appends a transport that the table does not take: a follow-up of its TAN or a record of a
    // central control's report.
    void appendAside(transport& t);
    void rewriteSlot(int slot);
    // The start time of a transport block's TAN: that of the TAN's first records in the history.
    void startOfTan(transport& t);

    TZVFE& m_link;
    TBlockTrans& m_blocks;
    const EventScanHooks m_hooks;
    const EventScanOptions m_options;
    const std::array<Handler, typeCount> m_routes;
    EventReader m_reader;
    EventFollower m_follower{m_reader};
    EventScanHistory m_history;

    EventScanState m_state = EventScanState::BeforeFirstTick;
    bool m_lastRecordRefused = false; // reported once while the start waits for it
    EventResume m_resume = EventResume::None;
    std::array<bool, typeCount> m_enabled{};
    uint8_t m_ticks = 0;
    EventRecordNo m_recno{};
    bool m_handledAny = false;
    // An event read in a tick that could not have the history lock, or whose append did not
    // land; handled first next tick.
    std::optional<std::pair<event20, EventRecordNo>> m_held;
    // As last handed to the HistoryWritable hook.
    bool m_historyWritable = true;

    OpenTransports m_open;
    std::array<transport, 256> m_pending{};
    std::array<uint32_t, 256> m_zoneState{};
    std::vector<uint32_t> m_deviceValues;
    std::array<uint8_t, 256> m_zoneFlags{};
    DeferredCompletions m_deferred;
    std::bitset<32> m_modules;
    // Hook calls of the running tick, made once its history writes are done.
    std::vector<std::function<void()>> m_calls;
    EventScanCounts m_counts;
};
