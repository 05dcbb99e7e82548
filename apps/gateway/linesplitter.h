#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>

// One line cut off a port's received text.
struct ReceivedLine {
    // Ends with its CR, except when text ran past the buffer limit without one: then it is the
    // damaged fragment that filled the buffer.
    QByteArray text;
    // The port reported a line error since the previous line.
    bool lineError = false;
};

// Collects what one serial port delivers and cuts it into CR-terminated lines. Bytes 0x8C are
// line noise and vanish wherever they stand; a LF right behind a CR belongs to that CR, also when
// it arrives with a later read. Text without a CR never grows past the buffer limit: what filled
// the buffer is handed on as one damaged line, so that it reaches the log instead of vanishing.
class LineSplitter {
  public:
    static constexpr qsizetype maxPendingChars = 1024;

    // Every line that the text completes, in order.
    QList<ReceivedLine> feed(QByteArrayView text);

    // An error event of the port: the next line is marked.
    void markLineError() { m_errorMark = true; }
    bool errorMarked() const { return m_errorMark; }
    // The port-state display drops a mark that no line has consumed after showing it long enough.
    void clearErrorMark() { m_errorMark = false; }

    // Characters of an unfinished line wait in the buffer.
    bool hasPending() const { return !m_pending.isEmpty(); }
    // How many damaged lines the buffer limit has produced so far.
    uint64_t overflows() const { return m_overflows; }

  private:
    ReceivedLine takeLine(QByteArray text);

    QByteArray m_pending;
    bool m_errorMark = false;
    bool m_afterCr = false;
    uint64_t m_overflows = 0;
};
