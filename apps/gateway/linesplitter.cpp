#include "apps/gateway/linesplitter.h"

#include <utility>

namespace {

constexpr char cr = '\r';
constexpr char lf = '\n';
constexpr char noise = static_cast<char>(0x8C);

} // namespace

ReceivedLine LineSplitter::takeLine(QByteArray text) {
    ReceivedLine line{std::move(text), m_errorMark};
    m_errorMark = false;
    return line;
}

QList<ReceivedLine> LineSplitter::feed(QByteArrayView text) {
    QList<ReceivedLine> lines;
    for (const char c : text) {
        if (c == noise)
            continue;
        const bool afterCr = std::exchange(m_afterCr, false);
        if (c == lf && afterCr)
            continue;
        if (c == cr) {
            m_pending.append(cr);
            lines.append(takeLine(std::exchange(m_pending, {})));
            m_afterCr = true;
            continue;
        }
        if (m_pending.size() == maxPendingChars) {
            lines.append(takeLine(std::exchange(m_pending, {})));
            ++m_overflows;
        }
        m_pending.append(c);
    }
    return lines;
}
