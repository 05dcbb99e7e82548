#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <cstring>

// Collects what one serial port delivers and cuts it into CR-terminated lines. Bytes 0x8C are
// line noise and vanish wherever they stand; a LF right behind a CR belongs to that CR, also when
// it arrives with a later read. Text without a CR never grows past the buffer limit: what filled
// the buffer is handed on as one damaged line, so that it reaches the log instead of vanishing.
//
// Lines go to a callback `onLine(QByteArrayView text, bool lineError)` in the order they were
// completed: `text` ends with its CR, except for such a damaged fragment, and is valid only
// during the call; `lineError` says the port reported a line error since the previous line. A
// whole clean line that needs no earlier read is handed on straight from the read, uncopied.
class LineSplitter {
  public:
    static constexpr qsizetype maxPendingChars = 1024;

    template <typename OnLine> void feed(QByteArrayView text, OnLine&& onLine);

    // An error event of the port: the next line is marked.
    void markLineError() { m_errorMark = true; }
    bool errorMarked() const { return m_errorMark; }
    // The port-state display drops a mark that no line has consumed after showing it long enough.
    void clearErrorMark() { m_errorMark = false; }

    // Characters of an unfinished line wait in the buffer.
    bool hasPending() const { return !m_pending.isEmpty(); }
    // How many damaged lines the buffer limit has produced so far.
    uint64_t overflows() const { return m_overflows; }

    static constexpr char cr = '\r';
    static constexpr char lf = '\n';
    static constexpr char noise = static_cast<char>(0x8C);

  private:
    bool takeErrorMark();
    void countOverflow();
    // Drops the LF that may follow the last CR, and noise in front of it; the position behind.
    qsizetype skipLfAfterCr(QByteArrayView text, qsizetype from);
    // Appends the text without its noise to the pending line; fragments that the buffer limit
    // cuts off are handed to `onFragment`.
    template <typename OnLine> void collect(QByteArrayView text, OnLine& onFragment);

    QByteArray m_pending;
    bool m_errorMark = false;
    bool m_afterCr = false;
    uint64_t m_overflows = 0;
};

template <typename OnLine> void LineSplitter::feed(QByteArrayView text, OnLine&& onLine) {
    const char* const begin = text.data();
    const qsizetype size = text.size();
    qsizetype from = 0;
    while (from < size) {
        if (m_afterCr) {
            from = skipLfAfterCr(text, from);
            if (from == size)
                return;
        }
        const void* found = std::memchr(begin + from, cr, static_cast<size_t>(size - from));
        if (!found) {
            collect(text.sliced(from), onLine);
            return;
        }
        const qsizetype end = static_cast<const char*>(found) - begin + 1; // behind the CR
        const QByteArrayView line = text.sliced(from, end - from);
        from = end;
        if (m_pending.isEmpty() && line.size() <= maxPendingChars + 1 &&
            !std::memchr(line.data(), noise, static_cast<size_t>(line.size()))) {
            onLine(line, takeErrorMark());
        } else {
            collect(line.chopped(1), onLine);
            m_pending.append(cr);
            onLine(QByteArrayView(m_pending), takeErrorMark());
            m_pending.resize(0);
        }
        m_afterCr = true;
    }
}

template <typename OnLine> void LineSplitter::collect(QByteArrayView text, OnLine& onFragment) {
    for (const char c : text) {
        if (c == noise)
            continue;
        m_afterCr = false;
        if (m_pending.size() == maxPendingChars) {
            countOverflow();
            onFragment(QByteArrayView(m_pending), takeErrorMark());
            m_pending.resize(0);
        }
        m_pending.append(c);
    }
}
