#pragma once

#include "apps/gateway/linetake.h"
#include "apps/gateway/portswitch.h"
#include "apps/gateway/porttable.h"
#include "shared/serial/zcomm.h"

#include <array>
#include <functional>
#include <memory>

class CommNoticeRelay;

// The serial-port components of the lines in the port table, each set up for its line before it
// is first opened. Their queued lines have no deadline: a line held by flow control waits for
// its port, whose watchdog closes it when it stays silent. Lives on the thread that serves the
// lines; the relay, when given, must outlive it.
class CommPorts : public PortSwitch {
  public:
    explicit CommPorts(const PortTable& table, CommNoticeRelay* relay = nullptr);

    bool openport(PortIndex port) override;
    bool isportopen(PortIndex port) const override;
    void closeport(PortIndex port) override;

    int count() const { return m_count; }
    // The component of a line in use (port below count()), for reading and writing it.
    TZComm& comm(PortIndex port) { return *m_comms[portNumber(port)]; }
    // Offers a line to the send queue of a line in use; returns at once.
    LineTake queueLine(PortIndex port, const QByteArray& line);
    // Told after closeport closed an open line: the lines still queued on it were dropped
    // unsent, and no outcome comes for them.
    void setOnClosed(std::function<void(PortIndex)> onClosed) { m_onClosed = std::move(onClosed); }

  private:
    std::array<std::unique_ptr<TZComm>, maxGatewayPorts> m_comms;
    int m_count = 0;
    std::function<void(PortIndex)> m_onClosed;
};
