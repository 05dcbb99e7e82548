#pragma once

#include "apps/gateway/echowait.h"
#include "apps/gateway/linetake.h"
#include "apps/gateway/portindex.h"
#include "apps/gateway/sendfilereader.h"
#include "shared/model/canmsg20.h"
#include "shared/model/zvdatetime.h"
#include "shared/services/failurerun.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

// The port that serves a zone, as the port table built it at start.
struct SendRoute {
    int port = 0;         // 0..15
    uint8_t portZone = 0; // the zone the port stands for (the zone's representative zone)
};

// What the send path needs of the rest of the gateway. Every hook is called on the thread that
// calls SendPath, and none may block: a line that stalls must not hold the other lines.
struct SendPathHooks {
    // The next record of the send files (SendFileReader::readsendcan).
    std::function<SendRead(canmsg20&)> readNext;
    // The port of a zone; nothing when the zone has no COM port or got no port at start.
    std::function<std::optional<SendRoute>(uint8_t zone)> route;
    // The zone's zv13zone setting.
    std::function<uint8_t(uint8_t zone)> lineOptions;
    // Offers a line to a port's own send queue and returns at once: Taken when the port queued
    // it, Full when its queue has no room now (the line is kept and offered again), Closed for a
    // port that is not open (a failed send). A line taken is written later; its outcome comes
    // back through SendPath::onLineSent, in the order the port's lines were queued, or through
    // SendPath::onPortClosed when the port drops it.
    std::function<LineTake(int port, const QByteArray& line)> writeLine;
    // Appends a record to the message log.
    std::function<void(canmsg20&)> writeLog;
    // The echo never came: close the port and mark it for reopening by the watchdog.
    std::function<void(int port)> giveUp;
    // Monotonic time for the echo wait; local time for the stamp of PC messages.
    TickClock steadyNow;
    std::function<ZvDateTime()> localNow;
};

// Results of one step; the front window and the tests tell them by name.
enum class SendStep : uint8_t {
    Waiting = 0,    // an echo is still awaited: nothing sent, the record stays pending
    Sent = 1,       // the line was taken: queued on the zone's port or kept in its backlog
    Echo = 2,       // the received record was the echo
    NotEcho = 3,    // the received record was not the echo
    NoPort = 6,     // the zone has no port: the record is dropped
    NotWritten = 7, // the port is not open, or no line carries the record: dropped
    Held = 8,       // the port's backlog is full: nothing sent, the record stays pending
};

// The gateway's send path: every 25 ms the next telegram of the send files goes to the line of
// its zone, PC messages go back into the message log, and for zones that answer with an echo
// the next telegram waits for it. All on one thread, driven by the send timer, the receive path
// and the ports' outcomes of their queued lines.
//
// Lines are queued, never written in place, so that a line held by flow control or a vanished
// adapter holds only its own port. A port whose queue is full keeps its further lines in its
// own backlog, in order, and takes them as its queue makes room: a held line never loses a
// telegram and never delays the telegrams of the other lines. Only when a port's backlog holds
// maxBacklogLines does the send path stop reading the send files (the record stays pending, its
// place in the send file not passed), so that memory stays bounded; then, and only then, the
// other lines wait too.
//
// The echo wait of a line starts when the line is taken: the echo cannot arrive before the line
// is written, so the time in the backlog and the port's queue only shortens the wait for the
// echo, and the wait never depends on an outcome that may come late or never. A line that fails
// (its port closed, or gone from under it) is a failed send and counted once; a failed line that
// an echo is awaited for counts like a resend without echo instead: the echo wait resends it
// when due and, without an echo, gives up and counts the failure then.
class SendPath {
  public:
    // Lines one port may keep waiting for room in its queue before the send files wait too.
    static constexpr size_t maxBacklogLines = 20000;

    explicit SendPath(SendPathHooks hooks);

    // One tick of the send timer.
    void sendnext();
    // Offered every logged record while an echo is awaited; with the echo the next telegram
    // goes out at once.
    SendStep echocheck(const canmsg20& received);
    // The outcome of the oldest line still open on the port: written once the port took all of
    // it. The port has room again, and takes what its backlog holds.
    void onLineSent(int port, bool written);
    // The port was closed and dropped its lines still open; none of them was written, and its
    // backlog is dropped with them.
    void onPortClosed(int port);

    bool echoAwaited() const { return m_echo.waiting(); }
    bool pending() const { return m_pending; }
    // Telegrams taken from the send files and handed on or dropped, and those of them that
    // failed (no port, port not open or line gone, no line form, or no echo after the resends).
    uint32_t sentCount() const { return m_sent; }
    uint32_t failedCount() const { return m_failed; }
    // Lines a port keeps until its queue has room.
    size_t backlog(int port) const;

    static bool isPcMessage(const canmsg20& m);

  private:
    struct Outcome {
        SendStep step = SendStep::Waiting;
        uint8_t lineOptions = 0;
    };
    // A line taken from the send path, and whether its echo is awaited.
    struct Line {
        QByteArray text;
        bool echoAwaited = false;
    };
    Outcome send(canmsg20& record);
    void resendIfDue();
    // Hands the line to its port, behind the port's backlog; false when the port is not open.
    bool offerLine(int port, const Line& line);
    // Moves the front of the port's backlog into its queue while the queue takes it.
    void drain(int port);
    void drainAll();
    void dropLines(int port);
    void lineFailed(bool echoAwaited);
    void countFailed(const char* why);
    // A line went out a minute or more after the last failure: the run of failures has ended.
    void endFailures();

    SendPathHooks m_hooks;
    canmsg20 m_current{};
    bool m_pending = false;
    EchoWait m_echo;
    // Per port, the lines queued and not yet told of, oldest first: true for a line whose echo
    // is awaited.
    std::array<std::deque<bool>, maxGatewayPorts> m_open;
    // Per port, the lines its queue had no room for yet, oldest first; all of them are younger
    // than the port's open lines.
    std::array<std::deque<Line>, maxGatewayPorts> m_backlog;
    uint32_t m_sent = 0;
    uint32_t m_failed = 0;
    // Telegrams that failed, told in the log as a run.
    FailureRun m_failures;
    std::chrono::steady_clock::time_point m_lastFailure{};
};
