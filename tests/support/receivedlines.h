#pragma once

#include "apps/gateway/linesplitter.h"

#include <QByteArray>
#include <QList>

// A line the splitter handed on, copied, for tests and the simulated plant that keep lines
// past the splitter's callback.
struct ReceivedLine {
    QByteArray text;
    bool lineError = false;
};

inline QList<ReceivedLine> splitReceived(LineSplitter& splitter, QByteArrayView text) {
    QList<ReceivedLine> lines;
    splitter.feed(text, [&](QByteArrayView line, bool lineError) {
        lines.append({line.toByteArray(), lineError});
    });
    return lines;
}
