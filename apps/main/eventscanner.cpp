#include "apps/main/eventscanner.h"

#include "apps/main/logstart.h"
#include "apps/main/scannerlog.h"
#include "shared/link/validtime.h"
#include "shared/link/zvfe.h"
#include "shared/model/deviceid.h"

namespace {

constexpr int deviceIdCount = 65536;
// Events written in one go while a backlog is worked off.
constexpr std::size_t eventsPerBatch = 1024;

bool isPcMessage(const canmsg20& t) {
    return t.kind == canKindPcMessage && (t.flags & canFlagExtended) != 0 && t.zone == 0;
}

} // namespace

EventScanner::EventScanner(TZVFE& link, BlockHandler handlemessage)
    : m_link(link), m_events(link.eventfiles()), m_reader(link.eventfiles()),
      m_handlemessage(std::move(handlemessage)), m_suppression(deviceIdCount, 0) {
    m_enabled.fill(true);
    m_batch.reserve(eventsPerBatch);
    m_can.init(link.getdbdir(), earliestValidTime);
}

bool EventScanner::findstart() {
    // The last event on file must be the last one made.
    flushevents();
    m_first.reset();
    m_follower.forget();
    const std::optional<event20> last = lastGoodEvent(m_reader, m_events.folder());
    if (last) {
        canmsg20 record;
        // The record must still be the event's: a repair of its file moves the records after a
        // damaged one to other offsets.
        if (m_can.readcan(record, CanReadMode::AtOffset, last->source, last->time) ==
                ZvResult::Done &&
            record.time == last->time) {
            m_startkind = ScanStart::AfterLastEvent;
            return true;
        }
    }
    m_first = firstRecordAfter(m_can, m_link.getdbdir(),
                               last ? std::optional<ZvDateTime>(last->time) : std::nullopt);
    if (!m_first)
        return false;
    m_startkind = last ? ScanStart::AfterLastEventTime : ScanStart::LogStart;
    if (last)
        qCWarning(scannerCategory).noquote()
            << QStringLiteral("The log record of the last event (offset %1) cannot be read; "
                              "events are made again from the first record after its time")
                   .arg(last->source);
    return true;
}

ZvResult EventScanner::scanone() {
    canmsg20 record;
    if (m_first) {
        record = *m_first;
        m_first.reset();
    } else {
        const ZvResult result = m_follower.next(record);
        if (result != ZvResult::Done) {
            flushevents();
            return result;
        }
    }
    handle(record);
    return ZvResult::Done;
}

void EventScanner::handle(const canmsg20& t) {
    if (t.flags & canFlagNotEvaluated)
        return;
    if (isPcMessage(t)) {
        HandlePcMessage(t);
        return;
    }
    bool& enabled = m_enabled[t.command];
    if (enabled)
        enabled = HandleCanMessage(t);
}

bool EventScanner::HandleCanMessage(const canmsg20& t) {
    if (isBlockCommand(t.command)) {
        // The block transfer's events follow those of the telegrams before the block.
        flushevents();
        if (m_handlemessage)
            m_handlemessage(t);
        return true;
    }
    const std::span<const EventRule> rules = eventRulesOf(TelegramSource::Plant, t.command);
    for (const EventRule& rule : rules) {
        if (holds(rule, t)) {
            write(rule, t);
            break;
        }
    }
    return !rules.empty();
}

void EventScanner::HandlePcMessage(const canmsg20& t) {
    for (const EventRule& rule : eventRulesOf(TelegramSource::PcMessage, t.command)) {
        if (holds(rule, t)) {
            write(rule, t);
            return;
        }
    }
}

bool EventScanner::holds(const EventRule& rule, const canmsg20& t) {
    const uint8_t* d = t.data;
    switch (rule.condition) {
    case EventCondition::Always:
        return true;
    case EventCondition::FromCc:
        return t.sender == ccAddress;
    case EventCondition::CcToAll:
        return t.sender == ccAddress && t.receiver == broadcastAddress;
    case EventCondition::D0Bit4:
        return (d[0] & 0x10) != 0;
    case EventCondition::ReportKind:
        return (t.length == 1 ? 0 : d[1]) == rule.arg;
    case EventCondition::D0Is:
        return d[0] == rule.arg;
    case EventCondition::D0IsPair:
        return d[0] == rule.arg || d[0] == rule.arg + 1;
    case EventCondition::ZoneStateChanged: {
        // The table follows every command 71, whether it makes an event or not.
        const bool changed = d[0] != m_zonestate[t.zone];
        m_zonestate[t.zone] = d[0];
        return changed;
    }
    case EventCondition::NotSuppressed:
        return (m_suppression[makeDeviceId(t.zone, t.sender)] & d[0] & 0xFF) == 0;
    case EventCondition::SecondReport:
        return secondReport(rule, t);
    }
    return false;
}

// Command 155 with D0 = 68 names a device and a bit mask. The first report of a bit per device
// since the thread start is swallowed; from then on the device's own command-8 reports of its
// bits make no events either.
bool EventScanner::secondReport(const EventRule& rule, const canmsg20& t) {
    if (t.data[0] != rule.arg)
        return false;
    const uint16_t mask = t.data[3];
    uint16_t& entry = m_suppression[makeDeviceId(t.zone, t.data[2])];
    entry |= mask;
    if (((entry >> 8) & mask) == 0) {
        entry |= static_cast<uint16_t>(mask << 8);
        return false;
    }
    return true;
}

void EventScanner::write(const EventRule& rule, const canmsg20& t) {
    event20 event{};
    event.address = eventAddress(rule.address, t);
    event.type = rule.type;
    event.value1 = eventValue(rule.value1, t);
    event.value2 = eventValue(rule.value2, t);
    event.source = canOffset(t);
    event.time = t.time;
    m_batch.push_back(event);
    if (m_batch.size() >= eventsPerBatch)
        flushevents();
}

void EventScanner::flushevents() {
    if (m_batch.empty())
        return;
    // The event files keep back events they cannot write yet and report every loss themselves
    // (writestatus).
    m_written += static_cast<uint64_t>(m_events.writeevents(m_batch));
    m_batch.clear();
}

void EventScanner::shutdown() {
    flushevents();
    m_can.shutdown();
}
