#pragma once

#include "shared/model/canmsg20.h"
#include "tests/plantsim/pacedtransmitter.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// A telegram the simulated plant puts on one of its lines.
struct SimTelegram {
    int line;
    canmsg20 msg;
};

// A block that a central control sends to the PC.
struct SimBlock {
    uint8_t zone = 0;
    uint8_t sender = 0;
    uint8_t kindCode = 0;
    QByteArray data;
};

// How the PC answered one block of the plant: the reply codes of its start and its end (0 when
// none came).
struct BlockOutcome {
    int line = 0;
    SimBlock block;
    uint16_t id = 0;
    uint8_t startReply = 0;
    uint8_t endReply = 0;
    bool timedOut = false;
};

// A block that the PC sent to a device behind the plant's line, as far as it arrived.
struct PcBlock {
    int line = 0;
    uint8_t zone = 0;
    uint8_t sender = 0;
    uint8_t receiver = 0;
    uint16_t id = 0;
    uint8_t kindCode = 0;
    QByteArray data;
    uint8_t reply = 0; // the code the device answered the end with
};

// The plant's side of the telegram exchange, without any port: told what arrived, it decides the
// answers. The telegrams it answers are those the PC's programs send:
// - probe (61): answered by the central control with command 61 to the PC and the same data;
// - transport number (153 with D0 = 33): kept per zone;
// - download request (153 with D0 = 96 or 97): the configured blocks of that kind follow;
// - clock (169): kept;
// - block start, data and end of the PC (200, 202, 206 from address 252): replies 208 with 17 at
//   the start and 33 or 34 at the end;
// - block replies of the PC (208) to the plant's own blocks: data and end follow 17; 33 or 34
//   finish the block.
class CentralControl {
  public:
    static constexpr std::chrono::milliseconds defaultReplyTimeout{3000};

    void setLineZone(int line, uint8_t zone) { m_lineZones[line] = zone; }
    uint8_t lineZone(int line) const;
    // The code a device answers a block start of the PC with; 17 accepts, any other refuses.
    void setBlockStartReply(uint8_t code) { m_startReply = code; }
    void setReplyTimeout(std::chrono::milliseconds timeout) { m_replyTimeout = timeout; }
    // What the central control on the line sends when the PC asks for its setup (96) or users (97).
    void setDownloadBlocks(int line, uint8_t kindCode, QList<SimBlock> blocks);

    void onTelegram(int line, const canmsg20& m, SimClock::time_point now);
    void sendBlock(int line, SimBlock block, SimClock::time_point now);
    // Gives up on blocks whose replies did not come in time.
    void tick(SimClock::time_point now);
    std::optional<SimClock::time_point> nextDeadline() const;

    // What to send, in order; taken out by the caller.
    QList<SimTelegram> takeOutgoing() { return std::exchange(m_outgoing, {}); }

    const std::vector<BlockOutcome>& blockOutcomes() const { return m_outcomes; }
    const std::vector<PcBlock>& pcBlocks() const { return m_pcBlocks; }
    const std::map<uint8_t, uint32_t>& transportNumbers() const { return m_transportNumbers; }
    const std::vector<SimTelegram>& clockSettings() const { return m_clocks; }

  private:
    struct AnswerRule;
    static const AnswerRule answerRules[];

    // A block of the plant on its way to the PC.
    struct Sending {
        size_t outcome;
        bool waitingForEnd = false;
        SimClock::time_point since;
    };
    struct Incoming {
        PcBlock block;
        uint16_t expected = 0;
        uint16_t count = 0;
        uint16_t sum = 0;
    };

    void answerProbe(int line, const canmsg20& m);
    void takeTransportNumber(int line, const canmsg20& m);
    void startDownload(int line, const canmsg20& m);
    void takeClock(int line, const canmsg20& m);
    void takeBlockStart(int line, const canmsg20& m);
    void takeBlockData(int line, const canmsg20& m);
    void takeBlockEnd(int line, const canmsg20& m);
    void takeBlockReply(int line, const canmsg20& m);

    void send(int line, const canmsg20& m) { m_outgoing.append({line, m}); }
    canmsg20 plantTelegram(int line, uint8_t zone, uint8_t sender, uint8_t receiver,
                           uint8_t command, const std::vector<uint8_t>& data) const;
    void startNextBlock(int line);
    void finishBlock(int line);

    std::map<int, uint8_t> m_lineZones;
    uint8_t m_startReply = 17;
    std::chrono::milliseconds m_replyTimeout = defaultReplyTimeout;
    std::map<std::pair<int, uint8_t>, QList<SimBlock>> m_downloads;
    SimClock::time_point m_now{};

    std::map<int, std::deque<SimBlock>> m_toSend;
    std::map<int, Sending> m_sending;
    std::map<int, Incoming> m_incoming;
    uint8_t m_blockCounter = 0;

    QList<SimTelegram> m_outgoing;
    std::vector<BlockOutcome> m_outcomes;
    std::vector<PcBlock> m_pcBlocks;
    std::map<uint8_t, uint32_t> m_transportNumbers;
    std::vector<SimTelegram> m_clocks;
};
