// HandleEvent and the operations on the open transports.
#include "apps/main/eventscan.h"

#include "apps/main/eventscanlog.h"
#include "apps/main/eventtable.h"
#include "shared/model/blockrecord.h"
#include "shared/model/deviceid.h"
#include "shared/model/transportkind.h"

#include <algorithm>

namespace {

// Routes events by type to a handler and carries a transport from its start to its closed record.
// Start, command and TAN events fill one pending transport per zone, which gets a history record
// and then a slot among the open transports. Later events find slots by zone, TAN or both, change
// them and rewrite their records, until completion writes the closed record and frees the slot.
// Confirmations and reported TANs append separate records instead. The zone of an event comes from
// its device address.
uint8_t zoneOf(const event20& e) { return deviceZone(e.address); }

// The zone states in which no transport moves.
bool quietZoneState(uint32_t state) { return state == 3 || state == 5 || state == 9; }

// Transport kinds that a zone state change does not complete.
bool outlastsZoneChange(uint8_t kind) {
    // These stay open when the zone changes state; a TransportDone event can still complete them.
    return kind == transportkind::parkedCarrier || kind == transportkind::redirected;
}

constexpr int16_t reportedError = -2;
constexpr uint32_t tanBits = 0x00FFFFFF;

void setTimes(transport& t, ZvDateTime time) { t.starttime = t.lasttime = t.endtime = time; }

// Replaces the zone and keeps the device address. Open transports are matched by the zone of their
// sending station, so it has to be right before a record gets a slot.
void setZone(uint16_t& station, uint8_t zone) {
    station = makeDeviceId(zone, deviceAddress(station));
}

} // namespace

// The three block types share one handler, which reads the kind from the block itself.
const TEventScan::Route TEventScan::routes[] = {
    {evTransportStart, &TEventScan::TransportStart},
    {evCcToDevice, &TEventScan::CcToDevice},
    {evTransportDone, &TEventScan::TransportDone},
    {evErrorCode, &TEventScan::ErrorCode},
    {evStationReport, &TEventScan::StationReport},
    {evZoneState, &TEventScan::ZoneState},
    {evTanAssigned, &TEventScan::TanAssigned},
    {evBlockTransport1, &TEventScan::TransportBlock},
    {evBlockTransport2, &TEventScan::TransportBlock},
    {evArrivalMail, &TEventScan::ArrivalMailWanted},
    {evBlockTransport3, &TEventScan::TransportBlock},
    {evReportedTan, &TEventScan::ReportedTan},
    {evCounter, &TEventScan::Counter},
    {evConfirm, &TEventScan::Confirm},
    {evTransportCode, &TEventScan::TransportCode},
    {evDeviceValue, &TEventScan::DeviceValue},
};

// Types without a route stay null, which HandleEvent takes as not handled. Every type in routes
// must be below typeCount, as it is used directly as the index.
std::array<TEventScan::Handler, TEventScan::typeCount> TEventScan::routeTable() {
    std::array<Handler, typeCount> table{};
    for (const Route& route : routes)
        table[route.type] = route.handle;
    return table;
}

// Returns false only for a type without a handler. True does not mean that something was written:
// a handler may drop the event, and a failed append shows in the history's appendOwed().
bool TEventScan::HandleEvent(const event20& event, EventRecordNo recno) {
    if (!m_handledAny) {
        m_handledAny = true;
        // State 0 is not a quiet one, so a first report of a quiet state, with no TransportStart
        // before it, counts as a change and completes the zone's transports.
        m_zoneState.fill(0);
        std::fill(m_deviceValues.begin(), m_deviceValues.end(), 0);
    }
    const Handler handle = event.type < typeCount ? m_routes[event.type] : nullptr;
    if (!handle)
        return false;
    (this->*handle)(event, recno);
    return true;
}

// Event handlers.

void TEventScan::TransportStart(const event20& e, EventRecordNo recno) {
    const uint8_t z = zoneOf(e);
    transport& p = m_pending[z];
    p = transport{};
    // The low two bytes of value1 are the stations: 0x120A gives sender 0x12 and destination 0x0A,
    // both in the event's zone.
    p.sendstation = makeDeviceId(z, static_cast<uint8_t>(e.value1 >> 8));
    p.deststation = makeDeviceId(z, static_cast<uint8_t>(e.value1));
    p.dest[1] = e.value2 >> 16;
    p.dest[0] = e.value2 & 0xFFFF;
    setTimes(p, e.time);
    p.eventrecord = static_cast<uint32_t>(recno);
    p.error = transportNoError;
    // 5 is a quiet state. A following 3 or 9 is then no change, while a 4 at once completes what
    // is still open in the zone.
    m_zoneState[z] = 5;
}

void TEventScan::CcToDevice(const event20& e, EventRecordNo recno) {
    const uint8_t z = zoneOf(e);
    if (m_zoneFlags[z] == 0)
        return;
    transport& p = m_pending[z];
    setTimes(p, e.time);
    p.eventrecord = static_cast<uint32_t>(recno);
    p.error = transportNoError;
    // With a TAN known, only the pending times and event number move on. The append below sets the
    // TAN, so a repeated event adds no second record; a failed append leaves it 0, and the event
    // can be handled again.
    if (p.tan != 0)
        return;
    setZone(p.sendstation, z);
    // The history gives the transport its own offset as TAN.
    if (m_history.append(p))
        AddOpenTransport(p);
}

void TEventScan::TransportDone(const event20& e, EventRecordNo) {
    CompleteTransports(e);
    DeferCompletion(e, false);
}

void TEventScan::ErrorCode(const event20& e, EventRecordNo) {
    // Only the low byte counts: 0x0105 is stored as error 5.
    SetZoneError(zoneOf(e), static_cast<int16_t>(e.value1 & 0xFF));
}

void TEventScan::StationReport(const event20& e, EventRecordNo) { ApplyStationReport(e); }

void TEventScan::ZoneState(const event20& e, EventRecordNo) {
    const uint8_t z = zoneOf(e);
    const uint32_t last = m_zoneState[z];
    const uint32_t state = e.value1;
    // A step between two quiet states, such as 3 to 9, is no change. From 4 to 5 the transports
    // complete at once, from 5 to 4 as well, and from 5 to 1 a deferred completion is requested.
    const bool changed = last != state && !(quietZoneState(last) && quietZoneState(state));
    if (changed && quietZoneState(state)) {
        CompleteTransports(e);
        DeferCompletion(e, false);
    } else if (changed && quietZoneState(last)) {
        // A zone that starts moving again may still report what ended the transport before.
        if (state == 4)
            CompleteTransports(e);
        else
            DeferCompletion(e, true);
    }
    m_zoneState[z] = state;
}

void TEventScan::TanAssigned(const event20& e, EventRecordNo recno) {
    // Completions that are due run first; after the append they could close the transport added
    // here.
    DeferCompletion(e, false);
    const uint8_t z = zoneOf(e);
    transport& p = m_pending[z];
    p.tan = e.value1;
    setTimes(p, e.time);
    p.eventrecord = static_cast<uint32_t>(recno);
    p.error = transportNoError;
    setZone(p.sendstation, z);
    if (m_history.append(p))
        AddOpenTransport(p);
}

void TEventScan::ArrivalMailWanted(const event20& e, EventRecordNo) { MarkArrivalMail(e); }

void TEventScan::ReportedTan(const event20& e, EventRecordNo recno) {
    if ((e.value1 & tanBits) == 0)
        return;
    const std::optional<HistoryOffset> latest = m_history.findTAN(Tan{e.value1});
    transport t{};
    if (!latest) {
        t.tan = e.value1;
        t.eventrecord = static_cast<uint32_t>(recno);
        t.error = reportedError;
        setTimes(t, e.time);
        // The follow-up flag lets a later kind 3 block append its own record for this TAN.
        t.flags = transportFlagClosed | transportFlagFollowUp;
        appendAside(t);
        return;
    }
    if (m_history.read(t, FahrtReadMode::AtOffset, *latest) != ZvResult::Done)
        return;
    t.flags |= transportFlagFollowUp;
    // The record names the event it came from, like every record appended here, so a restart
    // takes up the events after it.
    t.lasttime = t.endtime = e.time;
    t.eventrecord = static_cast<uint32_t>(recno);
    appendAside(t);
}

void TEventScan::Counter(const event20& e, EventRecordNo) {
    const uint8_t z = zoneOf(e);
    const ZvDateTime time = e.time;
    // The low byte of value1 selects the action. For 2 the remaining bits are the state, so 0x0502
    // logs state 5.
    switch (e.value1 & 0xFF) {
    case 0:
        if (m_hooks.SetCounter)
            later([this, z, a = static_cast<uint16_t>(e.value2 >> 16),
                   b = static_cast<uint16_t>(e.value2)] { m_hooks.SetCounter(z, a, b); });
        break;
    case 1:
        if (m_hooks.ResetCounter)
            later([this, z, time] { m_hooks.ResetCounter(z, time); });
        break;
    case 2:
        if (m_hooks.LogCounterState)
            later([this, state = e.value1 >> 8, time] { m_hooks.LogCounterState(state, time); });
        break;
    default:
        break;
    }
}

void TEventScan::Confirm(const event20& e, EventRecordNo recno) { ConfirmTransport(e, recno); }

void TEventScan::TransportCode(const event20& e, EventRecordNo) { SetTransportCode(e); }

void TEventScan::DeviceValue(const event20& e, EventRecordNo) {
    // TransportBlock looks this up by the reporting device and lets it replace the block's value;
    // a 0 has no effect there.
    m_deviceValues[e.address] = e.value1;
}

// Operations on the open transports.

void TEventScan::AddOpenTransport(const transport& t) {
    if (m_open.add(t))
        return;
    // The record itself is already in the history; without a slot, the events that work on open
    // transports pass it by.
    ++m_counts.notFollowed;
    qCWarning(eventScanCategory).noquote()
        << QStringLiteral("all %1 slots of open transports are in use; the transport of TAN %2 "
                          "at %3 is not followed (%4 in all)")
               .arg(OpenTransports::slotCount)
               .arg(t.tan)
               .arg(t.ownoffset)
               .arg(m_counts.notFollowed);
}

// Changes every slot with the same TAN and sending zone. Without a match, a kind 1 block appends
// and opens a new transport, while kind 2 writes nothing and still returns true. False comes only
// from a failed append.
bool TEventScan::UpdateOpenTransport(transport& t, uint8_t kind) {
    bool matched = false;
    m_open.forEachInUse([&](int slot) {
        transport& s = m_open.at(slot);
        if (s.tan != t.tan || deviceZone(s.sendstation) != deviceZone(t.sendstation))
            return;
        matched = true;
        // Copied field by field because the slot must keep its own offset, links, flags, error and
        // tanvalue; the rewrite goes to that offset.
        s.starttime = t.starttime;
        if (kind == blockKindTransport1) {
            s.lasttime = t.lasttime;
            s.eventrecord = t.eventrecord;
        }
        s.endtime = t.endtime;
        std::copy(std::begin(t.dest), std::end(t.dest), std::begin(s.dest));
        s.kind = t.kind;
        s.reportversion = t.reportversion;
        s.devvalue = t.devvalue;
        s.reportvalue = t.reportvalue;
        s.sendstation = t.sendstation;
        s.reportdev = t.reportdev;
        s.deststation = t.deststation;
        s.reportword = t.reportword;
        s.code = t.code;
        // Below version 5 the value comes from a station report (case 80 in ApplyStationReport)
        // and must not be overwritten here.
        if (t.reportversion >= 5)
            s.value = t.value;
        s.code2 = t.code2;
        s.value2 = t.value2;
        s.value3 = t.value3;
        std::copy(std::begin(t.reportbytes), std::end(t.reportbytes), std::begin(s.reportbytes));
        rewriteSlot(slot);
    });
    if (matched || kind != blockKindTransport1)
        return true;
    t.error = transportNoError;
    if (!m_history.append(t))
        return false;
    AddOpenTransport(t);
    return true;
}

void TEventScan::CompleteTransports(const event20& e) {
    const uint8_t z = zoneOf(e);
    // The event may be a deferred one, so its own type decides between zone change and done
    // report, and its time becomes the end time.
    const bool zoneChange = e.type == evZoneState;
    const uint16_t marker =
        zoneChange ? (transportFlagClosed | transportFlagNotArrived) : transportFlagClosed;
    m_open.forEachInUse([&](int slot) {
        transport& s = m_open.at(slot);
        if (deviceZone(s.sendstation) != z)
            return;
        // A zone change closes all kinds but those that outlast it. A done report closes the TAN
        // in value1 or, if the zone's flags are not 0, every open transport of the zone.
        if (zoneChange ? outlastsZoneChange(s.kind) : (s.tan != e.value1 && m_zoneFlags[z] == 0))
            return;
        transport done = s;
        done.flags = static_cast<uint16_t>((done.flags & ~transportFlagOpen) | marker);
        done.endtime = e.time;
        // The rewrite adds the confirmation bits and next link on file to the copy, so the mail
        // queued below carries them too. The copy also outlives the slot released afterwards.
        m_history.rewrite(done);
        if ((done.flags & transportFlagArrivalMail) != 0 && m_hooks.QueueArrivalMail)
            later([this, done] { m_hooks.QueueArrivalMail(done); });
        m_open.release(slot);
    });
}

void TEventScan::DeferCompletion(const event20& e, bool request) {
    // Deferring works with the current time, not the event's.
    const ZvDateTime time = now();
    m_deferred.set(zoneOf(e), request, e, time);
    // Each due event completes transports in its own zone, which need not be the zone of the event
    // being handled.
    for (const event20& due : m_deferred.takeDue(time))
        CompleteTransports(due);
}

void TEventScan::SetZoneError(uint8_t zone, int16_t code) {
    m_open.forEachInUse([&](int slot) {
        transport& s = m_open.at(slot);
        // The first code stays: once the error is 0 or more, a later code for the zone is ignored.
        if (deviceZone(s.sendstation) != zone || s.error >= 0)
            return;
        s.error = code;
        rewriteSlot(slot);
    });
}

void TEventScan::SetTransportCode(const event20& e) {
    // Only the first slot with the TAN is changed, whatever its zone.
    for (int slot = 0; slot < m_open.end(); ++slot) {
        if (!m_open.inUse(slot) || m_open.at(slot).tan != e.value1)
            continue;
        m_open.at(slot).tanvalue = static_cast<int16_t>(e.value2 & 0xFFFF);
        rewriteSlot(slot);
        return;
    }
}

void TEventScan::MarkArrivalMail(const event20& e) {
    const uint8_t z = zoneOf(e);
    m_open.forEachInUse([&](int slot) {
        transport& s = m_open.at(slot);
        if (deviceZone(s.sendstation) != z || s.tan != e.value1)
            return;
        s.endtime = e.time;
        // Nothing is sent yet: CompleteTransports queues the mail when it closes a record with
        // this flag.
        s.flags |= transportFlagArrivalMail;
        rewriteSlot(slot);
    });
}

void TEventScan::ApplyStationReport(const event20& e) {
    const uint8_t z = zoneOf(e);
    m_open.forEachInUse([&](int slot) {
        transport& s = m_open.at(slot);
        if (deviceZone(s.sendstation) != z)
            return;
        bool changed = false;
        // Notes whether the value differs, so that a repeated report causes no rewrite.
        const auto take = [&changed](auto& field, auto value) {
            changed = field != value;
            field = value;
        };
        switch (e.value1) {
        case 64: // the sending station's code
            // 0 and all ones both count as not set, so the first real code stays.
            if (s.sendstation == e.address && (s.code == 0 || s.code == 0xFFFFFFFF))
                take(s.code, e.value2);
            break;
        case 80: // the destination station's value, unless the report carries it
            // Unlike the codes, a later value replaces an earlier one.
            if (s.reportversion < 5 && s.deststation == e.address)
                take(s.value, static_cast<int32_t>(e.value2));
            break;
        case 128: // the central control's code
            // No station is compared here: every open transport of the zone without a code takes
            // it, cut to 16 bits.
            if (s.code2 == 0 || s.code2 == 0xFFFF)
                take(s.code2, static_cast<uint16_t>(e.value2));
            break;
        default:
            break;
        }
        if (changed)
            rewriteSlot(slot);
    });
}

void TEventScan::ConfirmTransport(const event20& e, EventRecordNo recno) {
    const uint32_t tan = e.value1;
    const uint32_t offset = e.value2;
    // A transport that still runs is confirmed once it is done.
    if (m_open.holdsTan(tan) || offset % sizeof(transport) != 0)
        return;
    transport t;
    // The offset comes from the event, so the record found there must also carry the event's TAN.
    if (m_history.read(t, FahrtReadMode::AtOffset, HistoryOffset{offset}) != ZvResult::Done ||
        t.tan != tan)
        return;
    // Only a finished record without a confirmation goes on.
    if ((t.flags & (transportFlagClosed | transportFlagNotArrived)) == 0 ||
        (t.flags & (transportFlagConfirmed | transportFlagNoConfirm)) != 0)
        return;
    transport next;
    // A next link of 0 means no later record. A later one with an arrival mail or confirmation
    // flag ends the matter; this also stops a repeated confirmation once the record appended below
    // is linked as the next one.
    if (t.nextlink != 0 &&
        m_history.read(next, FahrtReadMode::AtOffset, HistoryOffset{t.nextlink}) ==
            ZvResult::Done &&
        (next.flags &
         (transportFlagArrivalMail | transportFlagConfirmed | transportFlagNoConfirm)) != 0)
        return;
    // The record on file keeps its flags and times; the confirmation goes into this copy, appended
    // as a new record of the TAN.
    t.flags |= transportFlagClosed | transportFlagConfirmed;
    t.lasttime = t.endtime = e.time;
    t.eventrecord = static_cast<uint32_t>(recno);
    appendAside(t);
}

void TEventScan::appendAside(transport& t) {
    // Only records in the table carry the open bit; a copy of one appended as its follow-up is
    // not in it.
    t.flags &= static_cast<uint16_t>(~transportFlagOpen);
    // A failed append is told by the history's appendOwed(), not from here.
    m_history.append(t);
}

// The slot itself is passed, not a copy, so it also takes over the confirmation bits and next link
// found on file.
void TEventScan::rewriteSlot(int slot) { m_history.rewrite(m_open.at(slot)); }
