#include "shared/serial/zcomm.h"

#include "shared/serial/commcodes.h"
#include "shared/serial/linesettings.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcSerial, "zelva.serial")

using Clock = std::chrono::steady_clock;

// Waits until the port is ready for `events` or the deadline has passed.
bool waitReady(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd wait{fd, events, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(std::max<decltype(left)>(left, 0)));
        if (ready > 0)
            return (wait.revents & events) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

TZComm::TZComm(CommNoticeRelay* relay, QObject* parent) : QObject(parent), m_relay(relay) {}

TZComm::~TZComm() { CloseConnection(); }

int TZComm::OpenConnection() {
    // A second handle on our own port would only be refused; the open one stays as it is. A
    // path that is empty or holds a NUL would name some other file than the one configured.
    if (m_connected || m_properties.Port.isEmpty() || m_properties.Port.contains('\0'))
        return comm::Failed;
    // Non-blocking: opening must not wait for a carrier, and every later wait is a poll().
    m_fd = ::open(m_properties.Port.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return comm::Failed;
    // The lock comes before the exclusive mode: a port found in use must keep its owner's
    // exclusive mode when we let go of it. The lock also holds against processes that
    // TIOCEXCL does not stop (those with administrator rights).
    if (!::isatty(m_fd) || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        releasePort();
        return comm::Failed;
    }
    m_exclusive = ::ioctl(m_fd, TIOCEXCL) == 0;
    // A new connection starts with its output released, as after a fresh open: an XOFF left
    // from before the close would otherwise hold every write. TCOON only undoes our own
    // TCOOFF; a stop by the far end's XOFF ends when XON/XOFF is switched off, and
    // SetConnection switches it back on as the properties say.
    termios released{};
    if (m_exclusive && ::tcgetattr(m_fd, &released) == 0 && (released.c_iflag & IXON) != 0) {
        released.c_iflag &= ~static_cast<tcflag_t>(IXON);
        ::tcsetattr(m_fd, TCSANOW, &released);
    }
    if (!m_exclusive || !SetConnection()) {
        releasePort();
        return comm::Failed;
    }
    ::tcflow(m_fd, TCOON);
    m_lineErrors.reset(m_fd);

    const uint64_t connection = ++m_connection;
    m_thread = std::make_unique<TCommThread>(
        m_fd,
        [this, connection] {
            if (m_relay)
                m_relay->post(this, connection);
            else
                QMetaObject::invokeMethod(
                    this, [this, connection] { MessageCOMM(connection); }, Qt::QueuedConnection);
        },
        m_handOn);
    if (m_thread->isReady())
        m_thread->start(QThread::LowPriority);
    if (!m_thread->isRunning()) {
        m_thread.reset();
        releasePort();
        return comm::Failed;
    }
    m_connected = 1;
    // Ports without modem lines (pseudo-terminals) refuse this; the line works without it.
    SetDTR();
    return comm::Succeeded;
}

int TZComm::CloseConnection() {
    m_connected = 0;
    if (m_thread) {
        m_thread->Terminate();
        m_thread->wait();
        const qsizetype dropped = m_thread->pendingLines();
        const qsizetype untold = std::ssize(m_thread->takeOutcomes());
        if (dropped + untold > 0)
            qCWarning(lcSerial).nospace()
                << "closing " << m_properties.Port.constData() << " drops " << dropped
                << " queued lines and " << untold << " outcomes not yet told";
    }
    m_thread.reset();
    if (m_relay)
        m_relay->forget(this);
    if (m_fd >= 0) {
        ClearDTR();
        // Discarding the output first also keeps close() from waiting for a stalled line.
        ::tcflush(m_fd, TCIOFLUSH);
        releasePort();
    }
    return comm::Succeeded;
}

void TZComm::releasePort() {
    // The exclusive mode belongs to the terminal, not to our handle: it would outlive us and
    // lock out the next open while anyone else holds the terminal.
    if (m_exclusive)
        ::ioctl(m_fd, TIOCNXCL);
    m_exclusive = false;
    ::close(m_fd);
    m_fd = -1;
}

bool TZComm::SetConnection() {
    termios settings{};
    if (m_fd < 0 || ::tcgetattr(m_fd, &settings) != 0)
        return false;
    if (!applyLineSettings(settings, m_properties) || ::tcsetattr(m_fd, TCSANOW, &settings) != 0)
        return false;
    termios taken{};
    return ::tcgetattr(m_fd, &taken) == 0 && lineSettingsTaken(taken, settings);
}

bool TZComm::SetFlowCtl(bool on) {
    m_properties.XOuputFlowCtl = on;
    m_properties.XInputFlowCtl = on;
    return SetConnection();
}

bool TZComm::PurgeCommPort(uint32_t flags) {
    if (m_fd < 0)
        return false;
    // The abort flags need nothing: no read or write is ever left running after its call.
    const bool output = (flags & comm::PurgeTxClear) != 0;
    const bool input = (flags & comm::PurgeRxClear) != 0;
    if (!output && !input)
        return true;
    const bool purged = ::tcflush(m_fd, output && input ? TCIOFLUSH
                                        : output        ? TCOFLUSH
                                                        : TCIFLUSH) == 0;
    if (input && m_thread)
        m_thread->discard();
    return purged;
}

bool TZComm::modemLine(unsigned long request, int line) {
    return m_fd >= 0 && ::ioctl(m_fd, request, &line) == 0;
}

bool TZComm::EscapeComm(uint32_t function) {
    if (m_fd < 0)
        return false;
    switch (function) {
    case comm::SetXOff:
        return ::tcflow(m_fd, TCOOFF) == 0;
    case comm::SetXOn:
        return ::tcflow(m_fd, TCOON) == 0;
    case comm::SetRts:
        return modemLine(TIOCMBIS, TIOCM_RTS);
    case comm::ClearRts:
        return modemLine(TIOCMBIC, TIOCM_RTS);
    case comm::SetDtr:
        return modemLine(TIOCMBIS, TIOCM_DTR);
    case comm::ClearDtr:
        return modemLine(TIOCMBIC, TIOCM_DTR);
    case comm::SetBreak:
        return ::ioctl(m_fd, TIOCSBRK) == 0;
    case comm::ClearBreak:
        return ::ioctl(m_fd, TIOCCBRK) == 0;
    }
    return false;
}

bool TZComm::SetDTR() { return EscapeComm(comm::SetDtr); }
bool TZComm::ClearDTR() { return EscapeComm(comm::ClearDtr); }
bool TZComm::SetRTS() { return EscapeComm(comm::SetRts); }
bool TZComm::ClearRTS() { return EscapeComm(comm::ClearRts); }

uint32_t TZComm::GetQCountIn() const {
    int driver = 0;
    if (m_fd < 0 || ::ioctl(m_fd, FIONREAD, &driver) != 0)
        driver = 0;
    return static_cast<uint32_t>(driver + (m_thread ? m_thread->queued() : 0));
}

uint32_t TZComm::GetQCountOut() const {
    int queued = 0;
    return m_fd >= 0 && ::ioctl(m_fd, TIOCOUTQ, &queued) == 0 ? static_cast<uint32_t>(queued) : 0;
}

uint32_t TZComm::GetTransmissionStatus() { return m_fd >= 0 ? m_lineErrors.take(m_fd) : 0; }

void TZComm::injectLineErrors(uint32_t errors) { m_lineErrors.inject(errors); }

int TZComm::ReadComm(char* buffer, int n) {
    if (!m_connected)
        return 0;
    if (const uint32_t errors = m_lineErrors.take(m_fd); errors != 0) {
        qCWarning(lcSerial).nospace()
            << "line errors on " << m_properties.Port.constData() << ": 0x" << Qt::hex << errors;
        Q_EMIT errorOccurred(this, static_cast<int>(errors), QByteArrayLiteral("Read Error"));
        if (!m_connected)
            return 0; // the handler closed the port
    }
    const auto count = static_cast<int>(m_thread->take(buffer, buffer ? n : 0));
    if (!m_properties.DiscardNULL)
        return count;
    return static_cast<int>(std::remove(buffer, buffer + count, '\0') - buffer);
}

int TZComm::WriteComm(const char* buffer, int n) {
    if (!m_connected || !buffer || n <= 0 || m_thread->pendingLines() > 0)
        return comm::Failed;
    // One deadline for the whole call: a stalled port holds its caller, and with it every
    // other port served by the same thread, for one deadline, not one per byte.
    const auto deadline = Clock::now() + writeWait + lineTime(m_properties, n);
    int sent = 0;
    while (sent < n) {
        const ssize_t done = ::write(m_fd, buffer + sent, static_cast<size_t>(n - sent));
        if (done > 0) {
            sent += static_cast<int>(done);
            continue;
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0 && errno != EAGAIN)
            break;
        if (!waitReady(m_fd, POLLOUT, deadline))
            break;
    }
    if (sent == n)
        return comm::Succeeded;
    // The caller is told that this text was not sent, so its head must not go out later in
    // front of the next text: drop what the stalled port still holds.
    ::tcflush(m_fd, TCOFLUSH);
    return comm::Failed;
}

int TZComm::WriteCommByte(char b) { return WriteComm(&b, 1); }

QByteArray TZComm::GetText() {
    if (!m_connected)
        return {};
    // Sized by what is queued rather than by MaxReadLength, which may be large.
    const int wanted = static_cast<int>(
        std::clamp<qsizetype>(m_thread->queued(), 0, std::max(m_properties.MaxReadLength, 0)));
    QByteArray text(wanted, Qt::Uninitialized);
    const int count = ReadComm(text.data(), wanted);
    if (count < 1)
        return {};
    text.truncate(count);
    return text;
}

int TZComm::SetText(const QByteArray& text) {
    return WriteComm(text.constData(), static_cast<int>(text.size()));
}

std::optional<LineId> TZComm::queueLine(const QByteArray& line) {
    if (!m_connected || line.size() > maxQueuedLineBytes)
        return std::nullopt;
    const LineId id{m_lastLineId + 1};
    const std::chrono::milliseconds allowance =
        m_sendWait == untilWritten
            ? untilWritten
            : m_sendWait + lineTime(m_properties, static_cast<int>(line.size()));
    if (!m_thread->queueLine(id, line, allowance))
        return std::nullopt;
    m_lastLineId = static_cast<quint64>(id);
    return id;
}

qsizetype TZComm::pendingLines() const { return m_connected ? m_thread->pendingLines() : 0; }

void TZComm::MessageCOMM(uint64_t connection) {
    auto current = [this, connection] { return m_connected && connection == m_connection; };
    if (!current())
        return;
    for (const TCommThread::LineOutcome& outcome : m_thread->takeOutcomes()) {
        tellOutcome(outcome);
        Q_EMIT lineSent(this, outcome.id, outcome.written);
        if (!current())
            return; // the handler closed the port, which drops the remaining outcomes
    }
    if (m_thread->noticeDue())
        Q_EMIT dataAvailable(this);
}

void TZComm::tellOutcome(const TCommThread::LineOutcome& outcome) {
    const auto now = FailureRun::Clock::now();
    if (outcome.written) {
        if (m_unsentLines.succeed(now))
            qCWarning(lcSerial).nospace()
                << "lines go out on " << m_properties.Port.constData() << " again; "
                << m_unsentLines.failures() << " were not sent in "
                << std::chrono::duration_cast<std::chrono::seconds>(m_unsentLines.lasted(now))
                       .count()
                << " s";
        return;
    }
    if (!m_unsentLines.fail(now))
        return;
    if (m_unsentLines.unlogged() == m_unsentLines.failures())
        qCWarning(lcSerial).nospace() << "line " << static_cast<quint64>(outcome.id) << " on "
                                      << m_properties.Port.constData() << " not sent; "
                                      << outcome.bytesOut << " of its bytes reach the line";
    else
        qCWarning(lcSerial).nospace()
            << m_unsentLines.unlogged() << " more lines on " << m_properties.Port.constData()
            << " not sent, " << m_unsentLines.failures() << " since the first";
}
