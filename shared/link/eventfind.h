#pragma once

#include "shared/model/zvdatetime.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

enum class EventFindMode : uint8_t {
    First = 0,
    Previous = 1, // the file before the cursor
    OfTime = 2,   // the file of the month of a time, when it exists
    Next = 3,     // the file after the cursor
    Last = 4,
};

// The names of the event files in folder, in month order; nothing when the folder is missing.
// Other names in the folder (a repair's temporary file, copies) are left out.
std::optional<QStringList> eventFileNames(const QString& folder);

struct EventFileFound {
    bool found = false;
    QString cursor; // the entry settled on, or where the walk stopped when none was found
};

// Walks the sorted names as the search of the event folder does: the entry mode asks for,
// counted from cursor for Previous and Next. A walk that finds nothing stops on the first entry
// when stepping back from it, otherwise on the last one.
EventFileFound findEventFile(const QStringList& sorted, EventFindMode mode, const QString& cursor,
                             ZvDateTime t);
