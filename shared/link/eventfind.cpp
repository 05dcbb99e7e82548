/*
 * Lists the event files of a folder and steps through that list. The caller passes the sorted
 * names and the last cursor back in, so no position is kept between calls.
 */
#include "shared/link/eventfind.h"

#include "shared/link/eventfilename.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

std::optional<QStringList> eventFileNames(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    QStringList names;
    for (const QString& name :
         QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        if (eventFileMonth(name))
            names.append(name);
    // The names differ only in their fixed-width digits, so text order is month order.
    std::sort(names.begin(), names.end());
    return names;
}

EventFileFound findEventFile(const QStringList& sorted, EventFindMode mode, const QString& cursor,
                             ZvDateTime t) {
    qsizetype found = -1;
    // A cursor that is not in the list gives -1; Previous and Next then find nothing and the walk
    // stops on the last entry.
    const qsizetype current = sorted.indexOf(cursor);
    switch (mode) {
    case EventFindMode::First:
        found = sorted.isEmpty() ? -1 : 0;
        break;
    case EventFindMode::Previous:
        found = current > 0 ? current - 1 : -1;
        break;
    case EventFindMode::OfTime:
        found = sorted.indexOf(eventdbname(t));
        break;
    case EventFindMode::Next:
        found = current >= 0 && current + 1 < sorted.size() ? current + 1 : -1;
        break;
    case EventFindMode::Last:
        // An empty list gives -1 here, which counts as not found.
        found = sorted.size() - 1;
        break;
    }
    if (found >= 0)
        return {true, sorted[found]};
    if (sorted.isEmpty())
        return {false, QString()};
    // Stepping back from the first entry stays there, so a following Next moves to the second.
    if (mode == EventFindMode::Previous && current == 0)
        return {false, sorted.first()};
    return {false, sorted.last()};
}
