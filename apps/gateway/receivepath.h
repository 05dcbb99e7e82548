#pragma once

#include "apps/gateway/canlogwriter.h"
#include "apps/gateway/linesplitter.h"
#include "shared/model/canmsg20.h"
#include "shared/model/zvdatetime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

// Everything the serial lines deliver passes here on the thread that writes the message log:
// the text of each port is cut into lines, each line becomes a record stamped with the port's
// zone, its port and its arrival, is offered to the block transfer while that still wants its
// command, goes to the log and then to the send path's echo check.
class ReceivePath {
  public:
    static constexpr int portCount = 16;

    // The block transfer's handler: may change the record's zone; returns whether it handles the
    // command at all. A command it does not handle is not offered again.
    using BlockHandler = std::function<bool(canmsg20& record, uint8_t portZone)>;
    // The send path's echo check; it sees every logged record and ignores them while it waits
    // for no echo.
    using EchoCheck = std::function<void(const canmsg20& record)>;
    // A port reported a line error; the port-state display shows it.
    using ErrorShown = std::function<void(int port)>;
    // The local date and time that records are stamped with.
    using WallClock = std::function<ZvDateTime()>;
    // Reads what is queued on a port, empty when nothing is.
    using PortReader = std::function<QByteArray(int port)>;

    explicit ReceivePath(CanLogWriter& log, WallClock clock);

    // The zone a port stands for; zone 0 leaves the port free, and free ports are not read.
    void setPortZone(int port, uint8_t zone);
    uint8_t portZone(int port) const;

    void setBlockHandler(BlockHandler handler) { m_blockHandler = std::move(handler); }
    void setEchoCheck(EchoCheck check) { m_echoCheck = std::move(check); }
    void setErrorShown(ErrorShown shown) { m_errorShown = std::move(shown); }

    // Text that arrived on a port, handled at once; the arrival time is taken once for all lines
    // it completes.
    void splitlines(QByteArrayView text, int port);
    // Reads every port in use and hands its text on. While reads leave a line unfinished the
    // ports are read again, since its CR is usually a few characters away; a bounded number of
    // times, so that a line that never pauses cannot hold the other lines and the timers.
    void com1DataAvailable(const PortReader& read);
    // A port's error event: its next line is marked damaged.
    void com1ErrorOccurred(int port, const QString& errorstr);

    // Whether text has arrived since the last call, read and cleared by the port watchdog.
    bool takeDataReceived(int port);
    // Lines logged since the last call, for the message rate.
    uint32_t takeMessageCount(int port);
    // The description of the port's last error with its date and time, empty before any.
    QString errorText(int port) const;
    bool errorMarked(int port) const;
    // The port-state display drops a mark that no line has consumed after showing it long enough.
    void clearErrorMark(int port);
    // Whether records with this command are still offered to the block transfer.
    bool offersToBlockTransfer(uint8_t command) const { return m_commandFilter[command]; }
    // Damaged lines that the receive buffer limit of a port has produced.
    uint64_t overflows(int port) const;

    static constexpr int maxReadPasses = 4;

  private:
    struct Port {
        LineSplitter splitter;
        uint8_t zone = 0;
        bool dataReceived = false;
        uint32_t messages = 0;
        QString errorText;
    };

    static bool valid(int port) { return port >= 0 && port < portCount; }
    void handleLine(QByteArrayView line, bool lineError, int port, ZvDateTime arrival);

    CanLogWriter& m_log;
    WallClock m_clock;
    BlockHandler m_blockHandler;
    EchoCheck m_echoCheck;
    ErrorShown m_errorShown;
    std::array<Port, portCount> m_ports;
    std::array<bool, 256> m_commandFilter;
};
