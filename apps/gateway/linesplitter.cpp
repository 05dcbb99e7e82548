/*
 * Holds the non-template helpers of the line cutter: they hand out the error mark once, drop the
 * LF behind a CR and count the fragments cut off by the buffer limit.
 */
#include "apps/gateway/linesplitter.h"

#include <QLoggingCategory>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcReceive, "zelva.gateway.receive")

} // namespace

bool LineSplitter::takeErrorMark() { return std::exchange(m_errorMark, false); }

qsizetype LineSplitter::skipLfAfterCr(QByteArrayView text, qsizetype from) {
    while (from < text.size() && text[from] == noise)
        ++from;
    // Noise alone leaves m_afterCr set, so a LF that opens the next read is still dropped.
    if (from == text.size())
        return from;
    m_afterCr = false;
    return text[from] == lf ? from + 1 : from;
}

void LineSplitter::countOverflow() {
    ++m_overflows;
    qCWarning(lcReceive).nospace() << "text without CR filled the line buffer, handed on as a "
                                   << "damaged line (" << m_overflows << " so far on this port)";
}
