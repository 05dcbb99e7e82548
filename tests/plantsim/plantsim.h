#pragma once

#include "tests/plantsim/centralcontrol.h"
#include "tests/plantsim/linefaults.h"
#include "tests/plantsim/pacedtransmitter.h"
#include "tests/plantsim/simscript.h"
#include "tests/support/ptypair.h"
#include "tests/support/receivedlines.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// How a line echoes what the PC writes to it.
struct EchoSetting {
    bool enabled = true;
    // The echo leaves that much later, and what the line sends after it waits behind it.
    std::chrono::milliseconds delay{0};
    int dropEvery = 0; // every k-th echo is lost; 0 loses none
    int viaLine = -1;  // the echo comes back on this other line; -1 on its own
};

// A line the PC wrote, as the plant received it.
struct SimReceived {
    int line = 0;
    QByteArray text; // CR included
    // Decoded by the suite's own receive rules with the line's zone. Lines in the short form have
    // no length byte, so they read as damaged; their text is what counts.
    canmsg20 msg{};
    SimClock::time_point at{};
};

// A simulated plant of central controls behind pseudo-terminal lines, for tests of the programs
// that talk to the plant. A worker thread serves every line: it paces all output at 38400 baud,
// echoes what the PC writes, answers it through CentralControl and plays scripts. Every member
// may be called from any thread. Lines are numbered from 0; line n has zone n + 1 until set.
class PlantSim {
  public:
    // Throws std::system_error when the pseudo-terminals cannot be opened.
    explicit PlantSim(int lineCount);
    ~PlantSim();
    PlantSim(const PlantSim&) = delete;
    PlantSim& operator=(const PlantSim&) = delete;

    int lineCount() const { return static_cast<int>(m_lines.size()); }
    QString devicePath(int line) const {
        return QString::fromLocal8Bit(m_lines.at(line).pty->path());
    }
    // "LINE <n> <path>" for every line, one a line.
    QByteArray lineList() const;
    bool writeLineList(const QString& file) const;

    // Members that take a line throw std::out_of_range for a line the plant does not have.
    void setLineZone(int line, uint8_t zone);
    void setEcho(int line, EchoSetting echo);
    // A silent line neither echoes nor answers; it still records what arrives.
    void setSilent(int line, bool silent);
    // A line that is not read leaves what the PC writes in the terminal's buffer: once that is
    // full, the PC's writes wait, as behind a far end that does not keep up. Read at start.
    void setReading(int line, bool reading);
    void setBlockStartReply(uint8_t code);
    void setReplyTimeout(std::chrono::milliseconds timeout);
    void setDownloadBlocks(int line, uint8_t kindCode, QList<SimBlock> blocks);
    // Called on the worker thread, without any lock held, for every received line.
    void setObserver(std::function<void(const SimReceived&)> observer);

    // In the long form, as central controls send. False when the form cannot carry the telegram.
    bool sendTelegram(int line, const canmsg20& m, LineFault fault = LineFault::none);
    void sendGarbage(int line, int count);
    void sendBlock(int line, SimBlock block);
    // The steps run after those of scripts already playing. False, with the reason, when the
    // script is not understood; nothing of it is played then.
    bool playScript(QByteArrayView text, QString* error);
    bool playScriptFile(const QString& path, QString* error);
    // Script waits last 1/divisor of the time they name, so that a scenario of the plant's day
    // runs faster than the day; the line's own pace stays as it is. 1 at start.
    void setWaitDivisor(int divisor);

    // Everything queued so far has gone out, scripts included.
    bool allSent() const;
    // Polls the condition whenever the plant has moved on; false when the time ran out first.
    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const;

    std::vector<SimReceived> received() const;
    // When the last character of each line the plant sent on a line left it, in sending order.
    std::vector<SimClock::time_point> lineEndTimes(int line) const;
    std::vector<BlockOutcome> blockOutcomes() const;
    std::vector<PcBlock> pcBlocks() const;
    std::map<uint8_t, uint32_t> transportNumbers() const;
    std::vector<SimTelegram> clockSettings() const;

  private:
    struct Line {
        std::unique_ptr<PtyPair> pty;
        LineSplitter splitter;
        PacedTransmitter transmitter;
        EchoSetting echo;
        uint64_t echoes = 0;
        std::vector<SimClock::time_point> lineEnds;
        bool silent = false;
        bool reading = true;
    };

    void run();
    void checkLine(int line) const;
    void wake() const;
    void serveOutput(SimClock::time_point now);
    void readLine(int index, std::vector<SimReceived>& arrived);
    void takeLines(int index, const QByteArray& bytes, SimClock::time_point now,
                   std::vector<SimReceived>& arrived);
    void runScript(SimClock::time_point now);
    void queueLine(int line, const QByteArray& text, LineFault fault, SimClock::time_point now);
    void queueOutgoing(SimClock::time_point now);
    SimClock::time_point nextWake(SimClock::time_point now) const;

    std::vector<Line> m_lines;
    CentralControl m_control;
    std::deque<ScriptStep> m_script;
    int m_scriptLine = 0;
    int m_scriptWaitLine = -1;
    int m_waitDivisor = 1;
    SimClock::time_point m_scriptResume{};
    std::vector<SimReceived> m_received;
    std::function<void(const SimReceived&)> m_observer;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    uint64_t m_generation = 0;
    bool m_stop = false;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::thread m_worker;
};
