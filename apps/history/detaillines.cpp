/*
 * Builds lists of event texts by walking the events forwards from a transport's first event or
 * backwards from the newest one, keeping only those of one zone. The wording comes from the
 * EventTexts object, whose line state both walks restart through its last argument. A separate
 * merge carries a new list into an existing one and leaves equal lines untouched.
 */
#include "apps/history/detaillines.h"

#include "apps/history/datetimetext.h"
#include "shared/services/language.h"

namespace {

// Events up to about 1.7 seconds after the arrival still belong to the transport.
constexpr double arrivalGrace = 0.00002;

QString hex(uint32_t value, int width = 0) {
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

// The zone is the high byte of an address or station number: 0x0203 belongs to zone 2.
uint8_t zoneOf(uint16_t id) { return static_cast<uint8_t>(id >> 8); }

} // namespace

std::optional<QStringList> transportdetails(EventReader& events, EventTexts& texts,
                                            const transport& record, bool longdetails) {
    transport r = record;
    if (r.lasttime < 1 || r.endtime < 1)
        return std::nullopt;
    if (r.starttime < 1)
        r.starttime = r.lasttime;
    const uint8_t zone = zoneOf(r.sendstation);
    QStringList lines;
    lines << langtext(111) + u' ' + QString::number(zone);
    lines << langtext(110) + QStringLiteral(": ") +
                 QString::number(r.ownoffset / sizeof(transport) + 1) + QStringLiteral("   ") +
                 langtext(119) + QStringLiteral(": ") + hex(r.tan, 8);
    lines << langtext(114) + QStringLiteral(": ") + hex(r.dest[0]) + QStringLiteral("   ") +
                 langtext(115) + QStringLiteral(": ") + hex(r.dest[3]);
    lines << QStringLiteral(" ");
    lines << langtext(124) + QStringLiteral(": ") + datetimetext(r.starttime);
    lines << langtext(122) + QStringLiteral(": ") + datetimetext(r.lasttime);
    lines << langtext(123) + QStringLiteral(": ") + datetimetext(r.endtime);
    lines << langtext(138) + QStringLiteral(": ") + clocktext(r.endtime - r.starttime);
    lines << QString();

    event20 e{};
    EventRecordNo recno{r.eventrecord};
    if (events.readevent(e, EventReadMode::AtRecord, QString(), r.lasttime, recno) !=
        ZvResult::Done)
        return lines;
    const double limit = r.endtime + arrivalGrace;
    // The end time bounds the walk only for a transport with one of these flags; otherwise the
    // line limit or the end of the events stops it.
    const bool ended = (r.flags & (transportFlagClosed | transportFlagNotArrived)) != 0;
    QString buffer;
    const auto flush = [&] {
        if (!buffer.isEmpty())
            lines << buffer;
        buffer.clear();
    };
    // Stays true until the first event of this zone, so events of other zones do not use up the
    // restart of the line state.
    bool first = true;
    for (;;) {
        if (zoneOf(e.address) == zone) {
            const std::optional<QString> text = texts.makelongdetails(e, longdetails, first);
            first = false;
            if (text && !text->isEmpty()) {
                if (e.type == 5 || e.type == 7) {
                    // Types 5 and 7 collect in one line; a type 7 event with a value other than 0
                    // starts a new one, while value 0 is added to the running line.
                    if (e.type == 7 && e.value1 != 0)
                        flush();
                    buffer += *text;
                } else {
                    flush();
                    lines << *text;
                }
            }
        }
        if (events.readevent(e, EventReadMode::Next, QString(), 0, recno) != ZvResult::Done)
            break;
        if (e.time > limit && ended)
            break;
        if (lines.size() > detailLineLimit)
            break;
    }
    flush();
    return lines;
}

QStringList zoneevents(EventReader& events, EventTexts& texts, uint8_t zone) {
    if (zone == 0)
        return {};
    event20 e{};
    EventRecordNo recno{0};
    if (events.readevent(e, EventReadMode::Last, QString(), 0, recno) != ZvResult::Done)
        return {};
    QStringList lines;
    lines << langtext(111) + u' ' + QString::number(zone);
    lines << datetimetext(e.time);
    lines << QString();
    // The newest event may belong to another zone; its time still heads the list and sets the
    // limit.
    const double limit = e.time - 1;
    int counted = 0;
    for (;;) {
        if (zoneOf(e.address) == zone) {
            // Each event restarts the line state: going backwards, a comparison would be against
            // the newer event instead of the one before.
            const std::optional<QString> text = texts.makelongdetails(e, true, true);
            if (text && !text->isEmpty()) {
                lines << *text;
                ++counted;
            }
        }
        // Counts event lines only, so the three heading lines come on top of the 26.
        if (counted >= zoneEventLimit)
            break;
        if (events.readevent(e, EventReadMode::Previous, QString(), 0, recno) != ZvResult::Done)
            break;
        if (e.time < limit)
            break;
    }
    return lines;
}

int mergelines(QStringList& shown, const QStringList& fresh) {
    if (fresh.isEmpty())
        return 0;
    int written = 0;
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        if (i < shown.size()) {
            if (shown[i] != fresh[i]) {
                shown[i] = fresh[i];
                ++written;
            }
        } else {
            shown << fresh[i];
            ++written;
        }
    }
    // Lines left over at the end count as removed: 10 shown and 7 fresh add 3. After growth both
    // sizes are equal and this adds 0.
    written += static_cast<int>(shown.size() - fresh.size());
    shown.resize(fresh.size());
    return written;
}
