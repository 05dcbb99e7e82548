#pragma once

#include "shared/serial/commnoticerelay.h"
#include "shared/serial/commproperties.h"
#include "shared/serial/commthread.h"
#include "shared/serial/lineerrors.h"
#include "shared/services/failurerun.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

// One serial port: opened exclusively on a POSIX terminal, set up from properties(), with a
// waiting thread that tells this object's thread when characters arrive. Every call and every
// signal runs on the thread that created the object; no call waits longer than its deadline.
//
// Notices: dataAvailable comes at most once until the port has been read (ReadComm, GetText or
// a purge of the receive queue). A handler that leaves the port unread gets no further notice
// until someone reads it, which keeps a notice pending for every port rather than a flood. The
// ports of one owner may share a CommNoticeRelay, which hands the notices that come in together
// to the owner's thread in one wake-up, without holding any back; without one, each notice is
// posted on its own. An owner that waits for whole lines names their last character with
// setHandOnChar: the notice then comes as soon as that character has arrived, while the bytes
// before it gather for up to a quiet time, so that a line arriving one character at
// a time costs the owner one wake-up rather than one per character.
//
// Sending: WriteComm and SetText wait until the driver has taken the text, up to their
// deadline, for callers that want to wait on a single port. An owner serving several ports
// uses queueLine instead, which returns at once: each port keeps its own bounded queue of
// lines that its waiting thread writes as the port takes them, so a line held by flow control
// or by a vanished adapter holds nothing but its own port. Lines go out in order, each whole;
// lineSent tells the owner of each one, written once the driver has taken all of it, failed
// when it was not by its deadline (sendWait plus its time on the wire, counted from when it
// reached the head of the queue) or the line has gone. With sendWait untilWritten a line has no
// deadline: however long flow control holds it, it goes out whole once the port takes bytes
// again, and fails only when the line has gone. A failed line never costs an earlier line its
// tail: whatever of it the driver holds is discarded only when nothing else is held with it;
// otherwise that head of the line still goes out, and lineSent says how many bytes. Failed
// lines are told in the log as a run: the first at once, then a count at most once a minute,
// and the next written line ends the run. CloseConnection drops the lines still queued and the
// outcomes not yet told, and says how many in a warning; no lineSent arrives for them, so an
// owner counts its lines still open as not sent when it closes.
class TZComm : public QObject {
    Q_OBJECT

  public:
    // How long a write may take beyond the time its bytes need on the wire before it counts as
    // failed.
    static constexpr std::chrono::milliseconds writeWait{2000};
    // The send wait of lines that wait for the port as long as the line is there.
    static constexpr std::chrono::milliseconds untilWritten = TCommThread::noDeadline;

    // How many lines, and how many bytes in all, one port's send queue holds.
    static constexpr qsizetype maxQueuedLines = TCommThread::maxQueuedLines;
    static constexpr qsizetype maxQueuedLineBytes = TCommThread::maxQueuedLineBytes;

    // The relay, when given, must outlive this component.
    explicit TZComm(CommNoticeRelay* relay = nullptr, QObject* parent = nullptr);
    // Closes a port that is still open, so that no waiting thread outlives the object.
    ~TZComm() override;

    CommProperties& properties() { return m_properties; }
    const CommProperties& properties() const { return m_properties; }
    // 1 between a successful OpenConnection and CloseConnection, else 0.
    int Connected() const { return m_connected; }

    // comm::Succeeded, or comm::Failed when the port is missing, not a terminal, in use, cannot
    // take the line of properties(), or this object is connected already.
    int OpenConnection();
    // Ends the waiting thread, drops DTR, discards both queues and closes; always succeeds.
    int CloseConnection();
    // Applies properties() to the open port; false when the port did not take them all.
    bool SetConnection();
    // Switches XON/XOFF flow control in both directions and applies it.
    bool SetFlowCtl(bool on);
    // comm::Purge flags.
    bool PurgeCommPort(uint32_t flags);
    // comm::Escape functions.
    bool EscapeComm(uint32_t function);
    bool SetDTR();
    bool ClearDTR();
    bool SetRTS();
    bool ClearRTS();

    uint32_t GetQCountIn() const;
    uint32_t GetQCountOut() const;
    // The line errors not yet reported (comm::LineError flags); they count as reported now.
    uint32_t GetTransmissionStatus();

    // Reports pending line errors (errorOccurred, "Read Error"), then takes up to n of the
    // bytes received so far, oldest first. Returns the number taken; 0 when nothing is queued.
    int ReadComm(char* buffer, int n);
    // comm::Succeeded when all n bytes were handed to the driver within writeWait plus their
    // time on the wire; comm::Failed otherwise (and for n = 0, and while queued lines wait, so
    // that no text lands inside one of them). After a failure nothing of the call is left
    // queued to go out later.
    int WriteComm(const char* buffer, int n);
    int WriteCommByte(char b);

    // The bytes queued now, at most MaxReadLength of them; empty when there are none.
    QByteArray GetText();
    // Sends the text: WriteComm's result.
    int SetText(const QByteArray& text);

    // Queues a line to be sent by the port's waiting thread and returns at once: its id, or
    // nothing when the port is not connected, the line is empty, or it would pass one of the
    // queue's bounds. Its outcome comes through lineSent.
    std::optional<LineId> queueLine(const QByteArray& line);
    // Lines queued whose outcome has not been told yet.
    qsizetype pendingLines() const;
    // How long a queued line may take beyond its time on the wire; writeWait unless set, or
    // untilWritten. Lines take the value they are queued with.
    std::chrono::milliseconds sendWait() const { return m_sendWait; }
    void setSendWait(std::chrono::milliseconds wait) { m_sendWait = wait; }
    // The character whose arrival is told at once, and how long bytes without it wait at most;
    // none (the default) tells every arrival at once. Taken at OpenConnection.
    std::optional<TCommThread::HandOn> handOn() const { return m_handOn; }
    void setHandOn(std::optional<TCommThread::HandOn> handOn) { m_handOn = handOn; }

    // Test hook: adds line errors as if the driver had counted them.
    void injectLineErrors(uint32_t errors);

  Q_SIGNALS:
    // Characters have arrived on the port.
    void dataAvailable(TZComm* sender);
    // Line errors were found before a read; `error` holds comm::LineError flags.
    void errorOccurred(TZComm* sender, int error, const QByteArray& errorstr);
    // The outcome of a queued line: `written` once the driver took all of it.
    void lineSent(TZComm* sender, LineId id, bool written);

  private:
    friend class CommNoticeRelay;

    void MessageCOMM(uint64_t connection);
    bool modemLine(unsigned long request, int line);
    void releasePort();
    void tellOutcome(const TCommThread::LineOutcome& outcome);

    CommNoticeRelay* m_relay;
    CommProperties m_properties;
    int m_fd = -1;
    bool m_exclusive = false;
    int m_connected = 0;
    // Tells a notice of the current connection from one that was posted before a close.
    uint64_t m_connection = 0;
    std::unique_ptr<TCommThread> m_thread;
    std::chrono::milliseconds m_sendWait = writeWait;
    std::optional<TCommThread::HandOn> m_handOn;
    quint64 m_lastLineId = 0;
    LineErrors m_lineErrors;
    FailureRun m_unsentLines;
};
