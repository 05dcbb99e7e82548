#pragma once

#include "apps/setuped/stationprognames.h"
#include "shared/plant/blocksender.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

class IniDocument;
class StatusFiles;
class TSetup;

// The programming of the stations' user lists: every qualifying station gets the names list,
// block after block, through the block transfer. A station that stays busy is given up 60
// seconds after the last block handed over (after one "Transfer-Timeout" line at 8.64 seconds);
// a block the station does not confirm gives the station up at once. The steps run on the
// window's 50-ms timer and never wait: the window stays responsive while blocks go out.
class StationProgrammer : public QObject {
    Q_OBJECT

  public:
    using Clock = BlockSender::Clock;
    // The block transfer's sendblock and sendstatus.
    using SendBlock = std::function<bool(const blockrecord&)>;
    using SendStatus = std::function<BlockSendStatus()>;
    static constexpr std::chrono::milliseconds tickInterval{50};
    static constexpr std::chrono::milliseconds transferTimeout{8640};
    static constexpr std::chrono::milliseconds giveUpTime{60000};
    static constexpr std::chrono::milliseconds retryPause{432};

    StationProgrammer(const TSetup& users, StatusFiles& status, SendBlock send,
                      SendStatus sendstatus, Clock clock = BlockSender::steadyClock(),
                      QObject* parent = nullptr);

    // CollectNames: builds the lists from the user table and the setup file and starts the run.
    void CollectNames(const IniDocument& setup);
    // Cancel: the next tick finishes the run.
    void cancel() { m_running = false; }
    bool running() const { return m_active; }
    // Timer1Timer: one step of the run.
    void tick();

    const std::vector<stationprog::NameEntry>& names() const { return m_names; }
    const std::vector<stationprog::Station>& stations() const { return m_stations; }
    int blocksperstation() const { return m_blocksperstation; }

  Q_SIGNALS:
    void line(const QString& text);
    // The run finished ("Transfer complete").
    void stopped();

  private:
    enum class Step { Start = 0, Send = 1, Wait = 2, Pause = 3, Finish = 5 };

    void sayTimed(const QString& text);
    void sendstep();
    void nextstation();
    void finish();

    const TSetup& m_users;
    StatusFiles& m_status;
    SendBlock m_send;
    SendStatus m_sendstatus;
    Clock m_clock;
    QTimer m_timer;

    std::vector<stationprog::NameEntry> m_names;
    std::vector<stationprog::Station> m_stations;
    int m_blocksperstation = 1;

    bool m_running = false; // cleared by cancel
    bool m_active = false;  // from the start of a run to "Transfer complete"
    Step m_step = Step::Start;
    size_t m_station = 0;
    size_t m_sentstation = 0;
    int m_block = 0;
    std::chrono::steady_clock::time_point m_lastblock{};
    std::chrono::steady_clock::time_point m_pausestart{};
    bool m_timeoutsaid = false;
};
