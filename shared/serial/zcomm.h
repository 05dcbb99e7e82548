#pragma once

#include "shared/serial/commnoticerelay.h"
#include "shared/serial/commproperties.h"
#include "shared/serial/commthread.h"
#include "shared/serial/lineerrors.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>

// One serial port: opened exclusively on a POSIX terminal, set up from properties(), with a
// waiting thread that tells this object's thread when characters arrive. Every call and every
// signal runs on the thread that created the object; no call waits longer than its deadline.
//
// Notices: dataAvailable comes at most once until the port has been read (ReadComm, GetText or
// a purge of the receive queue). A handler that leaves the port unread gets no further notice
// until someone reads it, which keeps a notice pending for every port rather than a flood. The
// ports of one owner may share a CommNoticeRelay, which gathers their notices into few wake-ups
// of the owner's thread; without one, each notice is posted on its own.
class TZComm : public QObject {
    Q_OBJECT

  public:
    // How long a write may take beyond the time its bytes need on the wire before it counts as
    // failed.
    static constexpr std::chrono::milliseconds writeWait{2000};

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
    // time on the wire; comm::Failed otherwise (and for n = 0). After a failure nothing of the
    // call is left queued to go out later.
    int WriteComm(const char* buffer, int n);
    int WriteCommByte(char b);

    // The bytes queued now, at most MaxReadLength of them; empty when there are none.
    QByteArray GetText();
    // Sends the text: WriteComm's result.
    int SetText(const QByteArray& text);

    // Test hook: adds line errors as if the driver had counted them.
    void injectLineErrors(uint32_t errors);

  Q_SIGNALS:
    // Characters have arrived on the port.
    void dataAvailable(TZComm* sender);
    // Line errors were found before a read; `error` holds comm::LineError flags.
    void errorOccurred(TZComm* sender, int error, const QByteArray& errorstr);

  private:
    friend class CommNoticeRelay;

    void MessageCOMM(uint64_t connection);
    bool modemLine(unsigned long request, int line);
    void releasePort();

    CommNoticeRelay* m_relay;
    CommProperties m_properties;
    int m_fd = -1;
    bool m_exclusive = false;
    int m_connected = 0;
    // Tells a notice of the current connection from one that was posted before a close.
    uint64_t m_connection = 0;
    std::unique_ptr<TCommThread> m_thread;
    LineErrors m_lineErrors;
};
