#pragma once

#include "apps/gateway/blocktrans.h"
#include "apps/gateway/canlogwriter.h"
#include "apps/gateway/commports.h"
#include "apps/gateway/controlfile.h"
#include "apps/gateway/controltick.h"
#include "apps/gateway/gatewayclock.h"
#include "apps/gateway/porttable.h"
#include "apps/gateway/portwatchdog.h"
#include "apps/gateway/receivepath.h"
#include "apps/gateway/replysender.h"
#include "apps/gateway/sendfilereader.h"
#include "apps/gateway/sendpath.h"
#include "apps/gateway/tanmanager.h"
#include "apps/gateway/tickclock.h"
#include "platform/presencelock.h"
#include "shared/link/mainprogramwatch.h"
#include "shared/link/properties.h"
#include "shared/link/zvfe.h"
#include "shared/serial/commnoticerelay.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

// What the front window shows of one line.
struct GatewayPortView {
    enum class Status : uint8_t {
        None,        // nothing to say yet
        Alive,       // open, and no probe outstanding
        ProbeOpen,   // a probe went out on the open line and nothing came since
        ProbeClosed, // a probe went out and the line is closed now
        Error,       // the line's last error, shown for a few passes
    };

    QString label; // "COM" + number + ": "
    uint8_t zone = 0;
    bool open = false;
    uint16_t rate = 0; // lines per second over the last control tick
    Status status = Status::None;
    QString errorText;
};

// The gateway ZV20Bivex without its windows: finds its folders, reads the settings, builds the
// port table one second after start, and from then on runs the send timer (25 ms), the watchdog,
// the control tick (500 ms) and the plant clock on this object's thread. It wires the pieces:
// received text goes through the one receive path into the one log writer, past the block
// transfer and the echo check; the send path queues its lines on the ports of the port table,
// hears of each line's outcome from its port, and gives up through the watchdog; replies and
// probes go into the send files through the plant link.
//
// It ends (finished()) on a close request, when the main program is gone, or on end(); the
// windows save their placements on aboutToEnd() before the lines are closed.
class GatewayProgram : public QObject, private WatchdogHost {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds startupDelay{1000};
    static constexpr std::chrono::milliseconds sendInterval{25};
    // The watchdog's passes are 15 s apart; it is asked this often whether one is due.
    static constexpr std::chrono::milliseconds watchdogPoll{250};
    // The error text of a line stays for this many port-state displays.
    static constexpr uint8_t errorShownFor = 2;

    explicit GatewayProgram(TickClock clock = steadyTickClock(), QObject* parent = nullptr);
    ~GatewayProgram() override;

    // The checks before any file is touched, the presence of "Bivex", the control file's old
    // close request and the settings; the ports follow a second later. False with the reason in
    // startError() when the gateway must not run.
    bool start();
    const QString& startError() const { return m_startError; }

    // Ends the gateway the normal way: placements saved (aboutToEnd), timers stopped, lines and
    // log closed, presence given up, then finished(). A second call does nothing.
    void end();
    bool ended() const { return m_ended; }

    const zvdirectorys& directories() const { return m_dirs; }
    // The settings read at start.
    const properties& settings() const { return m_settings; }
    int portCount() const { return m_table.count(); }
    GatewayPortView portView(int port) const;
    uint32_t sentCount() const { return m_send ? m_send->sentCount() : 0; }
    uint32_t failedCount() const { return m_send ? m_send->failedCount() : 0; }
    bool alertShown() const { return m_alertShown; }
    // False while records do not reach the message log in the shared data folder (a full disk,
    // a share gone read-only), from the first lost record until one is written again.
    bool dataFolderWritable() const { return !m_log || m_log->writable(); }

    // The front window tells when the user closed it, so that the watchdog's next quiet passes
    // and the popup switch see it as it is.
    void setFrontVisible(bool visible) { m_frontVisible = visible; }

  Q_SIGNALS:
    // The port table is built: the front window fills its rows.
    void portsReady();
    void portStateChanged();
    void frontRequested(bool show);
    void alertRequested(bool show);
    void dataFolderWritableChanged(bool writable);
    void aboutToEnd();
    void finished(int exitCode);

  private:
    void startupTick();
    void wireReceivePath();
    void wireSendPath();
    void wireBlocks();
    void connectPorts();
    void readPorts();
    void controlTick();
    void markPortError(int port);
    void noteDataForWatchdog();

    // WatchdogHost
    void sendprobe(uint8_t zone) override;
    void showalert(bool show) override;
    bool frontVisible() const override { return m_frontVisible; }
    void showFront(bool show) override;
    void showportstate() override;

    TickClock m_clock;
    QString m_startError;
    zvdirectorys m_dirs;
    properties m_settings;
    PresenceLock m_presence;
    std::unique_ptr<ControlFile> m_controlFile;
    std::unique_ptr<MainProgramWatch> m_mainProgram;
    std::unique_ptr<ControlTick> m_controlTick;

    PortTable m_table;
    // Declared before the ports, which post to it until they are gone.
    CommNoticeRelay m_relay;
    std::unique_ptr<CommPorts> m_ports;
    TZVFE m_link;
    std::unique_ptr<CanLogWriter> m_log;
    std::unique_ptr<ReceivePath> m_receive;
    std::unique_ptr<SendFileReader> m_sendFiles;
    std::unique_ptr<SendPath> m_send;
    ReplySender m_replies;
    TTANManager m_tans;
    std::unique_ptr<GatewayClock> m_plantClock;
    std::unique_ptr<TBlockTrans> m_blocks;
    std::unique_ptr<PortWatchdog> m_watchdog;

    QTimer m_startupTimer;
    QTimer m_sendTimer;
    QTimer m_watchdogTimer;
    QTimer m_controlTimer;
    QTimer m_plantClockTimer;

    std::array<GatewayPortView, maxGatewayPorts> m_views{};
    std::array<uint8_t, maxGatewayPorts> m_errorShown{};
    bool m_frontVisible = false;
    bool m_alertShown = false;
    bool m_ended = false;
};
