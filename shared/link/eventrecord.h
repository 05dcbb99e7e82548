#pragma once

#include "shared/link/eventfilename.h"
#include "shared/model/event20.h"

#include <cstdint>
#include <optional>

constexpr int64_t eventRecordSize = sizeof(event20);

// Number of a record in its event file: its byte offset divided by the record size. A distinct
// type, so that it never passes for a log offset or a TAN.
enum class EventRecordNo : uint32_t {};

inline int64_t eventRecordPos(EventRecordNo n) {
    return int64_t{static_cast<uint32_t>(n)} * eventRecordSize;
}

// A record read from an event file counts only when its check byte matches and its time lies in
// the month its file is named for (any time when the file carries another name). The check byte
// leaves the time out, so a record whose time never reached the disk (zeros after a crash, or a
// record still being written) would pass on the check byte alone.
bool eventRecordGood(const event20& record, std::optional<EventMonth> fileMonth);
