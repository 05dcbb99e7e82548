// The transport blocks of the central controls (events of kind "1", "2" and "3").
#include "apps/main/eventscan.h"

#include "apps/main/eventscanlog.h"
#include "shared/link/validtime.h"
#include "shared/plant/blocktrans.h"

namespace {

// Turns an event that announces a transport block into changes of the transport history. The block
// is looked up in the message log and decoded. Kinds 1 and 2 then update the open transport of
// their TAN, while kind 3 at most appends a closed record that takes no open slot. Device values
// and pending transports are shared with the other event handlers.
constexpr int16_t reportedError = -2;
constexpr uint32_t tanBits = 0x00FFFFFF;

} // namespace

void TEventScan::TransportBlock(const event20& e, EventRecordNo recno) {
    const blockrecord block = m_blocks.searchevent(e);
    if (!block.valid) {
        ++m_counts.blocksInvalid;
        qCWarning(eventScanCategory).noquote()
            << QStringLiteral("block of event type %1 from device %2 not found whole in the "
                              "message log (%3 in all)")
                   .arg(e.type)
                   .arg(e.address, 4, 16, QLatin1Char('0'))
                   .arg(m_counts.blocksInvalid);
        return;
    }
    transport t = TBlockTrans::decodeblock(block);
    const uint8_t kind = block.kind;
    if (kind == blockKindTransport3 && (t.tan & tanBits) == 0)
        return;
    // A report without a valid date and time (decoded as 0) takes the event's.
    if (!validtime(t.starttime))
        t.starttime = e.time;
    // A value from an earlier device value event replaces the block's own; 0 counts as none
    // reported.
    if (const uint32_t value = m_deviceValues[t.reportdev]; value != 0)
        t.devvalue = value;
    t.endtime = e.time;
    if (kind == blockKindTransport3) {
        t.lasttime = e.time;
        t.eventrecord = static_cast<uint32_t>(recno);
        t.error = reportedError;
        t.flags = transportFlagClosed;
        const std::optional<HistoryOffset> latest = m_history.findTAN(Tan{t.tan});
        if (!latest) {
            appendAside(t);
            return;
        }
        // A TAN already on file gets another record only if its latest one is a follow-up;
        // otherwise, or if the read fails, nothing is written.
        transport previous;
        if (m_history.read(previous, FahrtReadMode::AtOffset, *latest) == ZvResult::Done &&
            (previous.flags & transportFlagFollowUp) != 0) {
            t.flags |= transportFlagFollowUp;
            appendAside(t);
        }
        return;
    }
    startOfTan(t);
    if (kind == blockKindTransport1) {
        t.lasttime = e.time;
        t.eventrecord = static_cast<uint32_t>(recno);
    }
    // An append that did not land hands the event back to be handled again, the arrival with it.
    if (!UpdateOpenTransport(t, kind))
        return;
    if (kind == blockKindTransport1 && m_modules[0] && m_hooks.ReportSampleArrival)
        later(
            [this, bottle = t.code2, time = e.time] { m_hooks.ReportSampleArrival(bottle, time); });
    // With the TAN set here, a later CcToDevice for the zone appends no second record.
    m_pending[block.zone].tan = t.tan;
}

void TEventScan::startOfTan(transport& t) {
    const std::optional<HistoryOffset> latest = m_history.findTAN(Tan{t.tan});
    transport record;
    if (!latest || m_history.read(record, FahrtReadMode::AtOffset, *latest) != ZvResult::Done)
        return;
    t.starttime = record.starttime;
    transport previous;
    // The first record of a TAN links back to itself. Only one step is taken back: with records A,
    // B and C, the latest, C, leads to B's start time.
    if (record.prevlink != record.ownoffset &&
        m_history.read(previous, FahrtReadMode::AtOffset, HistoryOffset{record.prevlink}) ==
            ZvResult::Done)
        t.starttime = previous.starttime;
}
