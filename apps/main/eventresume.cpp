#include "apps/main/eventresume.h"

#include "platform/zvpath.h"
#include "shared/link/eventfilename.h"
#include "shared/link/eventfind.h"
#include "shared/link/eventrecord.h"

namespace {

EventRecordNo recordNo(int64_t n) { return EventRecordNo{static_cast<uint32_t>(n)}; }

// Reads the first good record at or after n and before `end` of the file at path; its number,
// or `end` when there is none.
int64_t firstGoodFrom(EventReader& reader, const QString& path, int64_t n, int64_t end,
                      event20& event) {
    for (; n < end; ++n) {
        EventRecordNo recno = recordNo(n);
        if (reader.readevent(event, EventReadMode::AtRecord, path, 0, recno) == ZvResult::Done)
            return n;
    }
    return end;
}

// The number of the last good record of the file at path whose time is at or before `time`;
// -1 when there is none.
int64_t lastAtOrBefore(EventReader& reader, const QString& path, ZvDateTime time) {
    if (reader.openeventfile(path, 0) != ZvResult::Done)
        return -1;
    const int64_t count = reader.filesize() / eventRecordSize;
    // The first record later than `time` lies in [low, high]; damaged records count with the
    // good record after them.
    int64_t low = 0;
    int64_t high = count;
    event20 event;
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        const int64_t good = firstGoodFrom(reader, path, middle, high, event);
        if (good < high && event.time <= time)
            low = good + 1;
        else
            high = middle;
    }
    for (int64_t n = low - 1; n >= 0; --n) {
        EventRecordNo recno = recordNo(n);
        if (reader.readevent(event, EventReadMode::AtRecord, path, 0, recno) == ZvResult::Done)
            return n;
    }
    return -1;
}

} // namespace

bool standOnEvent(EventReader& reader, EventRecordNo recno, ZvDateTime time) {
    event20 event;
    return reader.readevent(event, EventReadMode::AtRecord, QString(), time, recno) ==
               ZvResult::Done &&
           event.time == time;
}

std::optional<event20> standOnLastEventAtOrBefore(EventReader& reader, const QString& eventFolder,
                                                  ZvDateTime time) {
    const std::optional<QStringList> names = eventFileNames(eventFolder);
    if (!names)
        return std::nullopt;
    const EventMonth month = eventMonthOf(time);
    for (auto name = names->crbegin(); name != names->crend(); ++name) {
        const std::optional<EventMonth> fileMonth = eventFileMonth(*name);
        if (!fileMonth || *fileMonth > month)
            continue;
        const QString path = zvpath::join(eventFolder, *name);
        const int64_t n = lastAtOrBefore(reader, path, time);
        if (n < 0)
            continue;
        event20 event;
        EventRecordNo recno = recordNo(n);
        if (reader.readevent(event, EventReadMode::AtRecord, path, 0, recno) == ZvResult::Done)
            return event;
    }
    return std::nullopt;
}
