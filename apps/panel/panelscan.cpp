#include "apps/panel/panelscan.h"

#include "apps/panel/panellog.h"

namespace {

bool readAt(TZVFahrt& file, uint32_t offset, transport& record) {
    return file.readfahrt(record, FahrtReadMode::AtOffset, HistoryOffset{offset}) == ZvResult::Done;
}

} // namespace

uint8_t classifytransport(const transport& record, const std::vector<int32_t>& destinations) {
    uint8_t cls = 0;
    for (const int32_t d : destinations) {
        const auto dest = static_cast<uint32_t>(d);
        if (record.dest[0] == dest)
            cls |= 1;
        if (record.dest[1] == dest || record.dest[2] == dest || record.dest[3] == dest)
            cls |= 2;
    }
    return cls;
}

bool filterchain(const transport& record, TZVFahrt& chain) {
    if (record.ownoffset == 0)
        return false;
    if (record.flags & transportFlagArrivalMail) {
        bool result = true;
        uint32_t next = record.nextlink;
        while (next != 0) {
            transport follow{};
            if (!readAt(chain, next, follow))
                break;
            if (follow.flags & (transportFlagConfirmed | transportFlagNoConfirm))
                result = false;
            if (follow.nextlink <= follow.ownoffset)
                break;
            next = follow.nextlink;
        }
        return result;
    }
    transport next{};
    if (record.nextlink != 0) {
        if (!readAt(chain, record.nextlink, next))
            return true;
        if (next.nextlink != 0 || (next.flags & transportFlagClosed) == 0)
            return false;
    }
    if ((record.flags & transportFlagClosed) == 0)
        return true;
    if (record.nextlink != 0 && next.endtime > record.endtime)
        return false;
    if (record.prevlink != 0) {
        transport prev{};
        if (!readAt(chain, record.prevlink, prev))
            return true;
        if (prev.endtime > record.endtime || (prev.flags & transportFlagClosed) == 0)
            return false;
    }
    return true;
}

PanelScan::PanelScan(const QString& copyPath) : m_chain(FahrtOptions::readOnly()) {
    m_reader.open(copyPath);
    m_chain.init(copyPath);
}

void PanelScan::readpass(const PanelOptions& options) {
    for (TransportRing& ring : m_rings)
        ring.reset();
    m_lastread = 0;
    const uint64_t skippedBefore = m_reader.skippedrecords();
    uint32_t last = 0;
    transport record{};
    if (m_reader.start(HistoryOffset{m_scanstart}) == ZvResult::Done) {
        while (m_reader.next(record) == ZvResult::Done) {
            ++m_lastread;
            last = record.ownoffset;
            const uint8_t cls = classifytransport(record, options.destinations);
            if (cls != 0 && filterchain(record, m_chain)) {
                if (cls & 1)
                    m_rings[0].push(record);
                if (cls & 2)
                    m_rings[1].push(record);
            }
        }
    }
    if (m_reader.skippedrecords() != skippedBefore)
        qCWarning(panelCategory).noquote()
            << QStringLiteral("%1: %2 damaged record(s) skipped by the scan pass")
                   .arg(m_reader.path())
                   .arg(m_reader.skippedrecords() - skippedBefore);
    m_scanstart = nextscanstart(last, m_rings[0], m_rings[1]);
}

void PanelScan::compact(const PanelOptions& options, ZvDateTime now) {
    const CompactRule rule{options.autoconfirm, options.autoconfirmtime, now};
    for (TransportRing& ring : m_rings)
        compactring(ring, rule);
}

ManConfirmCounts PanelScan::setmanconfirm(const QString& masterPath, uint16_t mask) {
    ManConfirmCounts counts;
    for (TransportRing& ring : m_rings) {
        for (int j = 0; j < ring.count(); ++j) {
            transport& record = ring.slots[j];
            if ((record.flags & mask) != 0 || record.ownoffset == 0)
                continue;
            const ZvResult result =
                confirmrecord(masterPath, HistoryOffset{record.ownoffset}, Tan{record.tan}, mask);
            switch (result) {
            case ZvResult::Done:
                record.flags |= transportFlagConfirmed;
                ++counts.confirmed;
                break;
            case ZvResult::NoMore:
                ++counts.left;
                break;
            default:
                ++counts.failed;
                qCWarning(panelCategory)
                    << "mass confirm could not confirm the record at" << record.ownoffset
                    << "of TAN" << record.tan << "in" << masterPath << "(result"
                    << static_cast<int>(result) << ")";
                break;
            }
        }
    }
    return counts;
}
