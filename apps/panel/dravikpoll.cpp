/*
 * Polls a bottle reader over a serial port and shows what it answers. A timer tick opens the port
 * when it is closed, judges the bytes gathered since the last tick, empties the buffer and queues
 * the next request. A data notice appends what arrived, parses the whole buffer and passes the
 * result to the display and the sound. The two handlers meet in m_buffer, m_answered and
 * m_handled, which notices fill and ticks reset. startmodul has to come first, as it sets the
 * line, the folders and the timer.
 */
#include "apps/panel/dravikpoll.h"

#include "apps/panel/dravikpolltimer.h"
#include "apps/panel/panellog.h"
#include "apps/panel/paneloptions.h"
#include "platform/zvpath.h"
#include "shared/link/serialportname.h"
#include "shared/plant/exchangefiles.h"
#include "shared/serial/zcomm.h"

#include <array>

namespace dravik {

CommProperties readerline(const QByteArray& port) {
    CommProperties line;
    line.Port = port;
    line.EnableParity = false;
    line.XOuputFlowCtl = false;
    line.XInputFlowCtl = false;
    return line;
}

} // namespace dravik

DravikPoll::DravikPoll(TZComm& comm, DravikPollTimer& timer, DravikDisplay& display,
                       DravikSound& sound, QObject* parent)
    : QObject(parent), m_comm(comm), m_timer(timer), m_display(display), m_sound(sound) {
    connect(&m_comm, &TZComm::dataAvailable, this, &DravikPoll::ZComm1DataAvailable);
}

void DravikPoll::startmodul(const PanelOptions& options) {
    m_dbdir = options.dirs.dbdir;
    m_soundPath = zvpath::join(options.dirs.progdir, QStringLiteral("sound.wav"));
    // Port 0 leaves the timer unstarted, so the module stays off; the two paths above are set all
    // the same.
    if (options.modulport == 0)
        return;
    const QString path = serialPortPath(options.dirs.localdir, ComPort{options.modulport});
    if (path.isEmpty())
        qCWarning(panelCategory) << "reading module: COM" << int{options.modulport}
                                 << "has no device path; the reader cannot be opened";
    // Set before the timer starts, because the first tick opens the port with these properties.
    m_comm.properties() = dravik::readerline(path.toLocal8Bit());
    m_timer.setInterval(pollInterval);
    m_timer.start();
}

void DravikPoll::Timer1Timer() {
    if (!m_comm.Connected()) {
        m_comm.OpenConnection();
        if (!m_comm.Connected()) {
            // Once per outage: the port is tried again at every tick.
            if (!m_openFailing)
                qCWarning(panelCategory)
                    << "reading module: cannot open" << m_comm.properties().Port;
            m_openFailing = true;
            return;
        }
        // Ends the outage, so that the next one is logged again.
        m_openFailing = false;
    }
    // Judged only at the tick, since a reply may arrive in pieces: the first 5 of 12 bytes may
    // parse as invalid until the rest completes them.
    if (m_buffer.count() > 0 && !m_handled) {
        ++m_rejected;
        qCWarning(panelCategory).nospace() << "reading module: reply of " << m_buffer.count()
                                           << " bytes" << (m_buffer.tooLong() ? " (too long)" : "")
                                           << " rejected, " << m_rejected << " in all";
    }
    m_buffer.clear();
    m_handled = false;
    // An answer does not set the count back, only closing the port does. The 31st miss closes it
    // and the next tick opens it again. The first tick to get here counts as a miss too, as
    // m_answered starts out false.
    if (!m_answered && ++m_misses > maxMisses) {
        qCWarning(panelCategory) << "reading module: no answer to" << m_misses << "polls on"
                                 << m_comm.properties().Port << "- port closed";
        m_comm.CloseConnection();
        m_misses = 0;
        return;
    }
    m_answered = false;
    // Queued, so that a line held by a vanished adapter never holds the window.
    const QByteArray request(reinterpret_cast<const char*>(dravik::pollRequest.data()),
                             dravik::pollRequest.size());
    if (!m_comm.queueLine(request)) {
        ++m_unsent;
        qCWarning(panelCategory) << "reading module: poll not queued," << m_unsent << "in all";
    }
}

void DravikPoll::ZComm1DataAvailable() {
    // Set before the read, so the notice alone counts as an answer even when no bytes are left to
    // take.
    m_answered = true;
    std::array<char, readSize> data{};
    const int n = m_comm.ReadComm(data.data(), readSize);
    // A notice whose bytes were taken already would act on the same reply twice.
    if (n <= 0)
        return;
    QString line;
    for (int p = 0; p < n; ++p) {
        const auto byte = static_cast<uint8_t>(data[p]);
        line += QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        m_buffer.append(byte);
        // Bytes 0 to 8 share a line and each later one gets its own: a read of 12 bytes logs a
        // line of nine, three lines of one, and the empty line after the loop.
        if (p >= logLineBreak) {
            log(line);
            line.clear();
        }
    }
    log(line);

    const dravik::Reply reply = dravik::parsereply(m_buffer);
    // Follows the latest parse, so bytes that trail a good reply before the next tick can still
    // make the whole count as rejected.
    m_handled =
        reply.kind != dravik::ReplyKind::Invalid && reply.kind != dravik::ReplyKind::TooLong;
    switch (reply.kind) {
    case dravik::ReplyKind::TooLong:
        // Leaves the timer alone, so a line that keeps sending cannot put off the tick that
        // empties the buffer.
        return;
    case dravik::ReplyKind::Invalid:
    case dravik::ReplyKind::Other:
        break;
    case dravik::ReplyKind::NoRead:
        log(QStringLiteral("noread!"));
        m_display.hidemodule();
        break;
    case dravik::ReplyKind::Frame:
        m_display.showmodule();
        break;
    case dravik::ReplyKind::Id:
        m_display.showmodule();
        log(QStringLiteral("ID = ") + exchangefiles::bottleText(reply.number));
        break;
    case dravik::ReplyKind::Bottle:
        readbottle(reply.number);
        // Returns past the reset below, which would cut the pause set by readbottle to one second.
        return;
    }
    // Ends a pause left from an earlier bottle and starts the period anew, so the next poll comes
    // a full second after these bytes.
    m_timer.setInterval(pollInterval);
}

void DravikPoll::readbottle(uint16_t bottle) {
    m_display.showmodule();
    if (!m_sound.play(m_soundPath))
        m_sound.beep();
    const dravik::BottleLookup lookup = dravik::lookupbottle(m_dbdir, bottle);
    if (lookup.readFailed) {
        log(QStringLiteral("dravik_read failed!"));
        qCWarning(panelCategory) << "reading module: bottle list not read:" << lookup.error;
    }
    // Also reached after a failed read, with whatever fields the lookup returned.
    m_display.showbottle(lookup.fields);
    m_timer.setInterval(pauseInterval);
}

void DravikPoll::FormCloseQuery() {
    // Stopped first, since a tick that finds the port closed opens it again.
    m_timer.stop();
    if (m_comm.Connected())
        m_comm.CloseConnection();
}

void DravikPoll::log(const QString& line) {
    m_display.addline(line);
    // Checked at every line, so that a reader that only ever answers "nothing read" cannot
    // grow the log without end either.
    if (++m_logLines > maxLogLines) {
        m_display.clearlog();
        m_display.addline(QStringLiteral("Fenster gelöscht nach 500 Zeilen!"));
        m_logLines = 1;
    }
}
