/*
 * Runs a simulated plant on pseudo-terminals, one per line, with a single worker thread doing the
 * reading, writing and timing. Received bytes are split into lines, recorded, echoed if set, and
 * handed to the CentralControl, whose answers go into the paced transmitter of their line. Public
 * methods run on the callers' threads: they change or copy the shared state under m_mutex and,
 * where the worker should act at once, write to a pipe that ends its sleep. Each round of the
 * worker raises m_generation, which waitUntil uses to know when to test its condition again.
 */
#include "tests/plantsim/plantsim.h"

#include "apps/gateway/lineformat.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace {

// The longest the worker sleeps when nothing is due: settings changed from outside wake it anyway.
constexpr std::chrono::milliseconds idleSleep{200};
constexpr size_t readChunk = 4096;

} // namespace

PlantSim::PlantSim(int lineCount) {
    for (int k = 0; k < lineCount; ++k) {
        Line line;
        line.pty = std::make_unique<PtyPair>();
        m_lines.push_back(std::move(line));
    }
    int fds[2];
    // Non-blocking at both ends: the worker's drain loop ends on an empty pipe, and wake never
    // hangs on a full one.
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    m_wakeRead = fds[0];
    m_wakeWrite = fds[1];
    // Started last, because run reads the lines and the pipe's descriptor straight away.
    m_worker = std::thread([this] { run(); });
}

PlantSim::~PlantSim() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    wake();
    // The descriptors may be closed only after the worker has ended, since it polls and reads
    // them.
    m_worker.join();
    close(m_wakeRead);
    close(m_wakeWrite);
}

QByteArray PlantSim::lineList() const {
    QByteArray text;
    for (int k = 0; k < lineCount(); ++k)
        text += "LINE " + QByteArray::number(k) + ' ' + devicePath(k).toLocal8Bit() + '\n';
    return text;
}

// Returns false as well when not all bytes could be written or flushed.
bool PlantSim::writeLineList(const QString& file) const {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = lineList();
    return out.write(text) == text.size() && out.flush();
}

void PlantSim::checkLine(int line) const {
    if (line < 0 || line >= lineCount())
        throw std::out_of_range("the plant has no such line");
}

void PlantSim::wake() const {
    const char byte = 1;
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = write(m_wakeWrite, &byte, 1);
}

void PlantSim::setLineZone(int line, uint8_t zone) {
    std::lock_guard lock(m_mutex);
    checkLine(line);
    m_control.setLineZone(line, zone);
}

// Checks viaLine up front, because takeLines later uses it as an index. A negative viaLine means
// that the echo comes back on the same line. The counter restarts, so dropEvery counts from this
// call on.
void PlantSim::setEcho(int line, EchoSetting echo) {
    if (echo.viaLine >= 0)
        checkLine(echo.viaLine);
    std::lock_guard lock(m_mutex);
    m_lines.at(line).echo = echo;
    m_lines.at(line).echoes = 0;
}

// Lines arriving on a silent line are still recorded and reported to the observer, but get neither
// echo nor answer.
void PlantSim::setSilent(int line, bool silent) {
    std::lock_guard lock(m_mutex);
    m_lines.at(line).silent = silent;
}

void PlantSim::setReading(int line, bool reading) {
    {
        std::lock_guard lock(m_mutex);
        m_lines.at(line).reading = reading;
    }
    // The set of watched descriptors is rebuilt once per round; without the wake-up the change
    // could wait until the current sleep ends.
    wake();
}

void PlantSim::setBlockStartReply(uint8_t code) {
    std::lock_guard lock(m_mutex);
    m_control.setBlockStartReply(code);
}

void PlantSim::setReplyTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(m_mutex);
    m_control.setReplyTimeout(timeout);
}

void PlantSim::setDownloadBlocks(int line, uint8_t kindCode, QList<SimBlock> blocks) {
    std::lock_guard lock(m_mutex);
    checkLine(line);
    m_control.setDownloadBlocks(line, kindCode, std::move(blocks));
}

void PlantSim::setObserver(std::function<void(const SimReceived&)> observer) {
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

// Returns false when no line can be built from the telegram. True means only that it is queued,
// not that it has left.
bool PlantSim::sendTelegram(int line, const canmsg20& m, LineFault fault) {
    const QByteArray text = buildline(m, 0);
    if (text.isEmpty())
        return false;
    {
        std::lock_guard lock(m_mutex);
        queueLine(line, text, fault, SimClock::now());
    }
    wake();
    return true;
}

void PlantSim::sendGarbage(int line, int count) {
    {
        std::lock_guard lock(m_mutex);
        m_lines.at(line).transmitter.queue(OutChunk{garbage(count)}, SimClock::now());
    }
    wake();
}

void PlantSim::sendBlock(int line, SimBlock block) {
    {
        std::lock_guard lock(m_mutex);
        checkLine(line);
        const SimClock::time_point now = SimClock::now();
        m_control.sendBlock(line, std::move(block), now);
        // Only a start telegram can be waiting here; data and end follow from the worker when the
        // PC has accepted.
        queueOutgoing(now);
    }
    wake();
}

// Takes a script completely or not at all: a parse error or an unknown line leaves m_script as it
// was. An accepted script is appended to the steps still waiting.
bool PlantSim::playScript(QByteArrayView text, QString* error) {
    const std::optional<QList<ScriptStep>> steps = parseScript(text, error);
    if (!steps)
        return false;
    // runScript uses the selected number directly as an index, so it has to be checked here.
    for (const ScriptStep& step : *steps) {
        if (step.op == ScriptStep::Op::selectLine && step.value >= lineCount()) {
            if (error)
                *error = QStringLiteral("the plant has no line %1").arg(step.value);
            return false;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_script.insert(m_script.end(), steps->begin(), steps->end());
    }
    wake();
    return true;
}

bool PlantSim::playScriptFile(const QString& path, QString* error) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, in.errorString());
        return false;
    }
    return playScript(in.readAll(), error);
}

void PlantSim::setWaitDivisor(int divisor) {
    std::lock_guard lock(m_mutex);
    // At least 1, as runScript divides by it. With 10, a wait of 1000 ms lasts 100 ms.
    m_waitDivisor = std::max(divisor, 1);
}

// Tells whether the script is used up and every transmitter is empty. A block that still waits for
// a reply of the PC does not count as unsent.
bool PlantSim::allSent() const {
    std::lock_guard lock(m_mutex);
    return m_script.empty() && std::all_of(m_lines.begin(), m_lines.end(), [](const Line& line) {
               return line.transmitter.idle();
           });
}

bool PlantSim::waitUntil(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout) const {
    const SimClock::time_point deadline = SimClock::now() + timeout;
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard lock(m_mutex);
            // Read before the condition is tested, so a round that ends between the test and the
            // wait still differs from seen and is not missed.
            seen = m_generation;
        }
        // Called without the lock, so that the condition can use getters such as received(), which
        // take it themselves.
        if (condition())
            return true;
        std::unique_lock lock(m_mutex);
        // Wakes for each new round of the worker, not just for relevant changes, and the loop then
        // tests again. At the deadline the result is false without a further test.
        if (!m_changed.wait_until(lock, deadline, [&] { return m_generation != seen; }))
            return false;
    }
}

std::vector<SimReceived> PlantSim::received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<SimClock::time_point> PlantSim::lineEndTimes(int line) const {
    checkLine(line);
    std::lock_guard lock(m_mutex);
    return m_lines[line].lineEnds;
}

std::vector<BlockOutcome> PlantSim::blockOutcomes() const {
    std::lock_guard lock(m_mutex);
    return m_control.blockOutcomes();
}

std::vector<PcBlock> PlantSim::pcBlocks() const {
    std::lock_guard lock(m_mutex);
    return m_control.pcBlocks();
}

std::map<uint8_t, uint32_t> PlantSim::transportNumbers() const {
    std::lock_guard lock(m_mutex);
    return m_control.transportNumbers();
}

std::vector<SimTelegram> PlantSim::clockSettings() const {
    std::lock_guard lock(m_mutex);
    return m_control.clockSettings();
}

// All chunks get the same queueing time; a pause between them lies in the gap of the later chunk.
// The caller must hold m_mutex.
void PlantSim::queueLine(int line, const QByteArray& text, LineFault fault,
                         SimClock::time_point now) {
    PacedTransmitter& transmitter = m_lines.at(line).transmitter;
    for (OutChunk& chunk : faultyLine(text, fault))
        transmitter.queue(std::move(chunk), now);
}

void PlantSim::queueOutgoing(SimClock::time_point now) {
    for (const SimTelegram& t : m_control.takeOutgoing()) {
        const QByteArray text = buildline(t.msg, 0);
        if (!text.isEmpty())
            queueLine(t.line, text, LineFault::none, now);
    }
}

// Carries out steps until one has to wait, either for a line to fall quiet or for a moment in
// time. A line number of -1 in m_scriptWaitLine means that no line is being waited for. The state
// lives in members, so the next round goes on where this one stopped.
void PlantSim::runScript(SimClock::time_point now) {
    while (!m_script.empty()) {
        if (m_scriptWaitLine >= 0 && !m_lines[m_scriptWaitLine].transmitter.idle())
            return;
        m_scriptWaitLine = -1;
        if (now < m_scriptResume)
            return;
        const ScriptStep step = m_script.front();
        m_script.pop_front();
        switch (step.op) {
        case ScriptStep::Op::selectLine:
            m_scriptLine = step.value;
            break;
        case ScriptStep::Op::wait:
            // Counted from when the step is reached, which is after the output of the step before
            // it has left.
            m_scriptResume = now + std::chrono::milliseconds(step.value) / m_waitDivisor;
            break;
        case ScriptStep::Op::hex:
            // The pairs go out as written, without passing through buildline, so a script can also
            // send lines that form no valid telegram.
            queueLine(m_scriptLine, step.pairs + '\r', step.fault, now);
            m_scriptWaitLine = m_scriptLine;
            break;
        case ScriptStep::Op::telegram: {
            canmsg20 m = step.telegram;
            if (step.ownZone)
                m.zone = m_control.lineZone(m_scriptLine);
            const QByteArray text = buildline(m, 0);
            if (!text.isEmpty())
                queueLine(m_scriptLine, text, step.fault, now);
            m_scriptWaitLine = m_scriptLine;
            break;
        }
        case ScriptStep::Op::garbage:
            m_lines[m_scriptLine].transmitter.queue(OutChunk{garbage(step.value)}, now);
            m_scriptWaitLine = m_scriptLine;
            break;
        case ScriptStep::Op::block:
            m_control.sendBlock(m_scriptLine, step.block, now);
            queueOutgoing(now);
            // Waits for what is queued on the line now, which is at most the start of this block;
            // the script does not wait for its data, its end or the PC's replies.
            m_scriptWaitLine = m_scriptLine;
            break;
        }
    }
}

// The order matters: tick may start the next block of a line, its telegrams are queued before the
// script adds its own, and only then do the transmitters hand out what is due.
void PlantSim::serveOutput(SimClock::time_point now) {
    m_control.tick(now);
    queueOutgoing(now);
    runScript(now);
    for (Line& line : m_lines) {
        QByteArray bytes = line.transmitter.take(now);
        if (bytes.isEmpty())
            continue;
        const ssize_t written = write(line.pty->master(), bytes.constData(), bytes.size());
        // Only the CRs that the port accepted count. Those in the refused rest get their time when
        // they are written later.
        if (written > 0)
            line.lineEnds.insert(line.lineEnds.end(), bytes.first(written).count('\r'), now);
        if (written < 0 && (errno == EAGAIN || errno == EINTR))
            line.transmitter.giveBack(std::move(bytes));
        else if (written >= 0 && written < bytes.size())
            line.transmitter.giveBack(bytes.mid(written));
    }
}

// The splitter belongs to the line and is passed to every call, so a line may arrive spread over
// several reads. The caller must hold m_mutex. Each line is handled completely, echo first and
// answers after it, before the next one is looked at.
void PlantSim::takeLines(int index, const QByteArray& bytes, SimClock::time_point now,
                         std::vector<SimReceived>& arrived) {
    Line& line = m_lines[index];
    for (const ReceivedLine& received : splitReceived(line.splitter, bytes)) {
        SimReceived r{
            index, received.text,
            decodeReceivedLine(received.text, received.lineError, m_control.lineZone(index), 0),
            now};
        m_received.push_back(r);
        arrived.push_back(r);
        if (line.silent)
            continue;
        const EchoSetting& echo = line.echo;
        ++line.echoes;
        // With dropEvery 3, the third, sixth and ninth echo are lost; 0 loses none.
        const bool lost = echo.dropEvery > 0 && line.echoes % echo.dropEvery == 0;
        if (echo.enabled && !lost) {
            const int via = echo.viaLine >= 0 ? echo.viaLine : index;
            // The echo is queued ahead of the control's answer, and a transmitter works strictly
            // in order, so an answer on the same line also waits for a delayed echo.
            m_lines[via].transmitter.queue(OutChunk{received.text, {}, now + echo.delay}, now);
        }
        // A damaged line is nothing a control would act on.
        if ((r.msg.flags & canFlagNotEvaluated) == 0)
            m_control.onTelegram(index, r.msg, now);
        queueOutgoing(now);
    }
}

void PlantSim::readLine(int index, std::vector<SimReceived>& arrived) {
    char buffer[readChunk];
    const ssize_t n = read(m_lines[index].pty->master(), buffer, sizeof buffer);
    // Nothing to read and a failed read are treated alike; the line is simply tried again when
    // poll reports it.
    if (n <= 0)
        return;
    std::lock_guard lock(m_mutex);
    takeLines(index, QByteArray(buffer, n), SimClock::now(), arrived);
}

// Picks the earliest of the next character, the next reply timeout and the next script step, at
// most idleSleep ahead. While a script waits for a busy line, the due time of that line's
// transmitter covers it.
SimClock::time_point PlantSim::nextWake(SimClock::time_point now) const {
    SimClock::time_point next = now + idleSleep;
    for (const Line& line : m_lines) {
        if (const auto due = line.transmitter.nextDue(now))
            next = std::min(next, *due);
    }
    if (const auto deadline = m_control.nextDeadline())
        next = std::min(next, *deadline);
    // A script step waits for its line to fall quiet, which no descriptor reports: the next step
    // is due at once when it has.
    if (!m_script.empty() && m_scriptWaitLine < 0)
        next = std::min(next, m_scriptResume);
    else if (!m_script.empty() && m_lines[m_scriptWaitLine].transmitter.idle())
        next = now;
    // A script's resume time may already be past; the result is never earlier than now.
    return std::max(next, now);
}

void PlantSim::run() {
    // Entry k belongs to line k, and the extra last entry to the wake-up pipe.
    std::vector<pollfd> fds(m_lines.size() + 1);
    for (size_t k = 0; k < m_lines.size(); ++k)
        fds[k] = {m_lines[k].pty->master(), POLLIN, 0};
    fds.back() = {m_wakeRead, POLLIN, 0};
    for (;;) {
        SimClock::time_point wakeAt;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            const SimClock::time_point now = SimClock::now();
            serveOutput(now);
            wakeAt = nextWake(now);
            // Raised under the lock after the output was served. Lines read further down are
            // announced by the round that follows.
            ++m_generation;
            // poll() skips a negative descriptor: a line that is not read is not even watched.
            for (size_t k = 0; k < m_lines.size(); ++k)
                fds[k].fd = m_lines[k].reading ? m_lines[k].pty->master() : -1;
        }
        m_changed.notify_all();

        // Measured against a fresh clock, since serving the output took time, and held at zero
        // when the moment has passed.
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::max(wakeAt - SimClock::now(), SimClock::duration::zero()));
        const timespec timeout{static_cast<time_t>(wait.count() / 1'000'000'000),
                               static_cast<long>(wait.count() % 1'000'000'000)};
        // ppoll takes nanoseconds; the milliseconds of poll would be too coarse for characters of
        // about 260 µs. A timeout or an interruption just leads to the next round, where due
        // output is served.
        if (ppoll(fds.data(), fds.size(), &timeout, nullptr) <= 0)
            continue;
        if (fds.back().revents & POLLIN) {
            char drain[64];
            // Empties the pipe, so that several wake-ups cause one round and not one each.
            while (read(m_wakeRead, drain, sizeof drain) > 0) {
            }
        }
        std::vector<SimReceived> arrived;
        for (size_t k = 0; k < m_lines.size(); ++k) {
            if (fds[k].revents & POLLIN)
                readLine(static_cast<int>(k), arrived);
        }
        std::function<void(const SimReceived&)> observer;
        {
            std::lock_guard lock(m_mutex);
            observer = m_observer;
        }
        // The observer runs on the worker without the lock, so it may call methods such as
        // sendTelegram. While it runs, no line is served, and a waitUntil inside it would wait for
        // rounds that this very thread has to make.
        if (observer) {
            for (const SimReceived& r : arrived)
                observer(r);
        }
    }
}
