#pragma once

#include "apps/gateway/commports.h"
#include "apps/gateway/lineformat.h"
#include "apps/gateway/porttable.h"
#include "apps/gateway/sendfilereader.h"
#include "apps/gateway/sendpath.h"
#include "shared/link/sendqueue.h"
#include "shared/serial/commnoticerelay.h"
#include "tests/plantsim/plantsim.h"

#include <QCoreApplication>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The gateway's send side as the program wires it, on real parts: telegrams queued by another
// program in the send files of a data folder, the send path on its 25 ms timer, and the lines of
// a simulated plant on pseudo-terminals, zone n + 1 on line n. Every zone takes its telegrams
// back to back without an echo (zv13zone 1); the plant neither echoes nor answers. Needs a
// QCoreApplication; its event loop carries the ports' outcomes.
class SendRig {
  public:
    static constexpr uint8_t telegramCommand = 50;
    static constexpr uint8_t pcAddress = 0;
    static constexpr uint8_t stationAddress = 1;

    SendRig(const QString& dataFolder, int lineCount)
        : plant(lineCount), m_dataFolder(dataFolder), m_reader(dataFolder) {
        std::array<ComPort, PortTable::zoneCount> com{};
        for (int line = 0; line < plant.lineCount(); ++line) {
            plant.setSilent(line, true);
            com[size_t(line + 1)] = ComPort(line + 1);
        }
        table = PortTable(com, [this](ComPort n) { return plant.devicePath(int(n) - 1); });
        ports = std::make_unique<CommPorts>(table, &m_relay);
        m_reader.clearsendfiles();

        SendPathHooks hooks;
        hooks.readNext = [this](canmsg20& record) { return m_reader.readsendcan(record); };
        hooks.route = [this](uint8_t zone) -> std::optional<SendRoute> {
            const std::optional<PortIndex> port = table.portOfZone(zone);
            if (!port)
                return std::nullopt;
            return SendRoute{portNumber(*port), table.portZone(*port)};
        };
        hooks.lineOptions = [](uint8_t) { return uint8_t{1}; };
        hooks.writeLine = [this](int port, const QByteArray& line) {
            return ports->queueLine(portAt(port), line);
        };
        hooks.writeLog = [](canmsg20&) {};
        hooks.giveUp = [this](int port) { ports->closeport(portAt(port)); };
        hooks.steadyNow = steadyTickClock();
        hooks.localNow = [] { return ZvDateTime{46372.25}; };
        path = std::make_unique<SendPath>(std::move(hooks));
        ports->setOnClosed([this](PortIndex port) { path->onPortClosed(portNumber(port)); });
        for (int line = 0; line < table.count(); ++line)
            QObject::connect(
                &ports->comm(portAt(line)), &TZComm::lineSent,
                [this, line](TZComm*, LineId, bool written) { path->onLineSent(line, written); });
        QObject::connect(&m_sendTimer, &QTimer::timeout, [this] { path->sendnext(); });
    }

    ~SendRig() {
        m_sendTimer.stop();
        for (int line = 0; line < table.count(); ++line)
            ports->closeport(portAt(line));
        // The ports go before the relay they post to, which is declared after them.
        ports.reset();
    }

    // Opens every line and starts the send timer; false when a line did not open.
    bool start() {
        for (int line = 0; line < table.count(); ++line)
            if (!ports->openport(portAt(line)))
                return false;
        m_sendTimer.start(25);
        return true;
    }

    // Appends numbered telegrams to the send files as a writing program does, a hundred at a
    // time; false when one could not be written.
    bool queueTelegrams(const std::vector<std::pair<uint8_t, int>>& zoneAndNumber) {
        SendQueue queue(m_dataFolder);
        for (size_t k = 0; k < zoneAndNumber.size(); ++k) {
            const auto [zone, number] = zoneAndNumber[k];
            canmsg20 telegram =
                maketelegram(zone, pcAddress, stationAddress, telegramCommand,
                             {uint8_t(number >> 16), uint8_t(number >> 8), uint8_t(number)});
            const bool flush = (k + 1) % 100 == 0 || k + 1 == zoneAndNumber.size();
            if (queue.sendcan(telegram, flush) != ZvResult::Done)
                return false;
        }
        return true;
    }

    // The numbers of the telegrams a line received, in the order they arrived; -1 for a line
    // that is not one of them whole.
    std::vector<int> arrivedOn(int line) const {
        std::vector<int> numbers;
        for (const SimReceived& r : plant.received()) {
            if (r.line != line)
                continue;
            const bool whole =
                r.msg.flags == 0 && r.msg.command == telegramCommand && r.msg.length == 3;
            numbers.push_back(whole ? r.msg.data[0] << 16 | r.msg.data[1] << 8 | r.msg.data[2]
                                    : -1);
        }
        return numbers;
    }

    // Lines the gateway keeps back on a port: in its backlog and in the port's own queue.
    size_t heldBack(int line) {
        return path->backlog(line) + size_t(ports->comm(portAt(line)).pendingLines());
    }

    // Runs the event loop until the condition holds or the time is up.
    static bool processUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
        const auto until = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    PlantSim plant;
    PortTable table;
    std::unique_ptr<CommPorts> ports;
    std::unique_ptr<SendPath> path;

  private:
    QString m_dataFolder;
    CommNoticeRelay m_relay;
    SendFileReader m_reader;
    QTimer m_sendTimer;
};
