/*
 * Sends the user name list to a row of stations, block by block, as a state machine driven by a
 * timer. CollectNames() fixes the names, the block count and the stations and starts the timer. A
 * block goes out in Send, its outcome is polled in Wait, and a refused hand-over passes through
 * Pause back to Send. m_station and m_block say what goes next, while m_sentstation remembers
 * whose block is in flight. finish() ends the run at the end of the list, on cancel or when a
 * status cannot be read.
 */
#include "apps/setuped/stationprog.h"

#include "apps/setuped/setupedlog.h"
#include "shared/model/statusfile.h"
#include "shared/model/zvclock.h"
#include "shared/model/zvdatetime.h"

namespace {

// Bit 1 of the status byte 4 (`status2`): the station is busy and takes no block.
constexpr uint8_t stationBusy = 0x02;

} // namespace

StationProgrammer::StationProgrammer(const TSetup& users, StatusFiles& status, SendBlock send,
                                     SendStatus sendstatus, Clock clock, QObject* parent)
    : QObject(parent), m_users(users), m_status(status), m_send(std::move(send)),
      m_sendstatus(std::move(sendstatus)), m_clock(std::move(clock)) {
    m_timer.setInterval(tickInterval);
    connect(&m_timer, &QTimer::timeout, this, &StationProgrammer::tick);
}

void StationProgrammer::sayTimed(const QString& text) {
    Q_EMIT line(toQDateTime(zvclock::now()).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + text);
}

void StationProgrammer::CollectNames(const IniDocument& setup) {
    m_names = stationprog::collectnames(m_users);
    Q_EMIT line(QStringLiteral("Names found: ") + QString::number(m_names.size()));
    m_blocksperstation = stationprog::blocksperstation(m_names.size());
    Q_EMIT line(QStringLiteral("Blocks per Station (V5.xx/V6.xx): ") +
                QString::number(m_blocksperstation));
    m_stations = stationprog::collectstations(setup, m_status);
    Q_EMIT line(QStringLiteral("Stations V5.xx/V6.xx found: ") +
                QString::number(m_stations.size()));
    m_step = Step::Start;
    m_running = true;
    m_active = true;
    m_timer.start();
}

void StationProgrammer::tick() {
    // cancel() merely clears the flag; overriding the step here means a block still in flight is
    // no longer polled.
    if (!m_running)
        m_step = Step::Finish;
    switch (m_step) {
    case Step::Start:
        m_station = 0;
        m_block = 0;
        // The first station's busy time counts from here, as no block has gone out yet.
        m_lastblock = m_clock();
        m_timeoutsaid = false;
        m_step = Step::Send;
        sendstep();
        break;
    case Step::Send:
        sendstep();
        break;
    case Step::Wait:
        switch (m_sendstatus()) {
        case BlockSendStatus::Complete:
            m_step = Step::Send;
            break;
        case BlockSendStatus::Failed:
            sayTimed(QStringLiteral("  Block-Send-Timeout"));
            // The station of the failed block is given up; after its last block the run stands
            // on the next station already.
            m_station = m_sentstation + 1;
            m_block = 0;
            m_step = Step::Send;
            break;
        default:
            break;
        }
        break;
    case Step::Pause:
        // With ticks on time, the 432 ms are exceeded at the ninth tick, 450 ms after the refusal.
        if (m_clock() - m_pausestart > retryPause)
            m_step = Step::Send;
        break;
    case Step::Finish:
        finish();
        break;
    }
}

void StationProgrammer::sendstep() {
    if (m_station >= m_stations.size()) {
        finish();
        return;
    }
    const auto waited = m_clock() - m_lastblock;
    if (waited > transferTimeout && !m_timeoutsaid) {
        sayTimed(QStringLiteral("  Transfer-Timeout"));
        m_timeoutsaid = true;
    }
    const stationprog::Station& station = m_stations[m_station];
    zvstatus status{};
    status.id = station.id;
    // An unreadable status ends the whole run, not just this station.
    if (m_status.readstatus(status) != ZvResult::Done) {
        finish();
        return;
    }
    if ((status.status2 & stationBusy) != 0) {
        if (waited > giveUpTime) {
            sayTimed(QStringLiteral("  Station given up (busy): ") + station.name);
            qCWarning(lcSetupEd) << "Station" << station.name
                                 << "stayed busy; its user list was not programmed.";
            nextstation();
            // Restarts the waiting time, or a busy next station would be given up at once.
            m_lastblock = m_clock();
        }
        return;
    }
    sayTimed(QStringLiteral("  Send Block #") + QString::number(m_block + 1) +
             QStringLiteral(" to Station ") + QString::number(m_station + 1) +
             QStringLiteral(" = ") + station.name);
    // On a refusal m_station and m_block stay put, so the same block is built again after the
    // pause.
    if (!m_send(stationprog::buildnameblock(station.id, m_names, m_block))) {
        m_pausestart = m_clock();
        m_step = Step::Pause;
        return;
    }
    m_sentstation = m_station;
    ++m_block;
    m_lastblock = m_clock();
    m_timeoutsaid = false;
    // With three blocks per station, the third sets m_block back to 0 and moves m_station from 0
    // to 1, while m_sentstation stays 0 for the confirmation still due.
    if (m_block >= m_blocksperstation) {
        m_block = 0;
        ++m_station;
    }
    m_step = Step::Wait;
}

void StationProgrammer::nextstation() {
    m_block = 0;
    ++m_station;
}

void StationProgrammer::finish() {
    Q_EMIT line(QStringLiteral("Transfer complete"));
    m_step = Step::Start;
    m_running = false;
    m_active = false;
    m_timer.stop();
    // Emitted last, with the timer stopped and the state reset, so that a directly connected slot
    // can start a new run.
    Q_EMIT stopped();
}
