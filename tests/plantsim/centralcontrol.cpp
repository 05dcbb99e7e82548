/*
 * Plays the plant's side of the telegram exchange as a state machine without threads, ports or a
 * clock of its own. Each incoming telegram is matched against a rule table, and the handler found
 * there updates the state and appends its answers to m_outgoing, which the caller has to collect.
 * Blocks to the PC run one at a time per line: start, accepting reply, data and end, final reply,
 * then the next from the queue. Blocks from the PC are gathered per line until their end telegram.
 * Time comes in through the calls, and tick must be called for overdue replies to be given up.
 */
#include "tests/plantsim/centralcontrol.h"

#include "apps/gateway/lineformat.h"
#include "shared/model/blockrecord.h"
#include "shared/model/blocktelegrams.h"
#include "shared/model/byteorder.h"
#include "shared/model/deviceid.h"

#include <algorithm>

namespace {

constexpr uint8_t commandProbe = 61;
constexpr uint8_t commandNumbers = 153;
constexpr uint8_t commandClock = 169;

constexpr uint8_t numbersTransportNumber = 33;

constexpr int anyData = -1;

uint8_t high(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
uint8_t low(uint16_t v) { return static_cast<uint8_t>(v); }

} // namespace

// Ties a command, and if needed its first data byte, to the handler for it.
struct CentralControl::AnswerRule {
    uint8_t command;
    int firstData; // the D0 the telegram carries, or anyData
    void (CentralControl::*answer)(int line, const canmsg20& m);
};

// The first matching rule wins and ends the search. Command 153 appears once for each D0 that is
// served; with another D0 it matches no rule and is ignored.
const CentralControl::AnswerRule CentralControl::answerRules[] = {
    {commandProbe, anyData, &CentralControl::answerProbe},
    {commandNumbers, numbersTransportNumber, &CentralControl::takeTransportNumber},
    {commandNumbers, blockKindSetup, &CentralControl::startDownload},
    {commandNumbers, blockKindUsers, &CentralControl::startDownload},
    {commandClock, anyData, &CentralControl::takeClock},
    {blocktransfer::commandStart, anyData, &CentralControl::takeBlockStart},
    {canCommandBlockData, anyData, &CentralControl::takeBlockData},
    {blocktransfer::commandEnd, anyData, &CentralControl::takeBlockEnd},
    {blocktransfer::commandReply, anyData, &CentralControl::takeBlockReply},
};

uint8_t CentralControl::lineZone(int line) const {
    const auto it = m_lineZones.find(line);
    return it == m_lineZones.end() ? static_cast<uint8_t>(line + 1) : it->second;
}

void CentralControl::setDownloadBlocks(int line, uint8_t kindCode, QList<SimBlock> blocks) {
    m_downloads[{line, kindCode}] = std::move(blocks);
}

canmsg20 CentralControl::plantTelegram(int line, uint8_t zone, uint8_t sender, uint8_t receiver,
                                       uint8_t command, const std::vector<uint8_t>& data) const {
    // A zone other than the line's own travels in the extended form, which carries it.
    return maketelegram(zone, sender, receiver, command, data, canKindNormal,
                        zone == lineZone(line) ? 0 : canFlagExtended);
}

void CentralControl::onTelegram(int line, const canmsg20& m, SimClock::time_point now) {
    // Handlers take no time argument; those that start a block or a reply timeout read it from
    // m_now.
    m_now = now;
    for (const AnswerRule& rule : answerRules) {
        if (rule.command != m.command)
            continue;
        // A telegram without data has no D0 to compare, so it cannot match a rule that asks for
        // one. Handlers behind such a rule may therefore read data[0] unchecked.
        if (rule.firstData != anyData && (m.length == 0 || m.data[0] != rule.firstData))
            continue;
        (this->*rule.answer)(line, m);
        return;
    }
}

// The probed device answers for itself: the receiver of the probe becomes the sender of the
// answer.
void CentralControl::answerProbe(int line, const canmsg20& m) {
    send(line, plantTelegram(line, m.zone, m.receiver, pcAddress, commandProbe,
                             std::vector<uint8_t>(m.data, m.data + m.length)));
}

// The number lies in D1 to D3, high byte first, hence the minimum length of 4: the data 33, 0, 1,
// 44 give 300. A later telegram for the same zone replaces the number.
void CentralControl::takeTransportNumber(int, const canmsg20& m) {
    if (m.length >= 4)
        m_transportNumbers[m.zone] = readBigEndian24(m.data + 1);
}

void CentralControl::startDownload(int line, const canmsg20& m) {
    const auto it = m_downloads.find({line, m.data[0]});
    if (it == m_downloads.end())
        return;
    // Only the first block can go out at once; sendBlock queues the others behind it. The
    // configured list stays, so the same request can be served again.
    for (const SimBlock& block : it->second)
        sendBlock(line, block, m_now);
}

void CentralControl::takeClock(int line, const canmsg20& m) { m_clocks.push_back({line, m}); }

// Reads the id from D0 and D1, the kind from D3 and the announced size from D4 and D5. The reply
// goes out even when it refuses, but only an accepted start opens an entry in m_incoming. There is
// one entry per line, so a new accepted start replaces a block still open there.
void CentralControl::takeBlockStart(int line, const canmsg20& m) {
    if (m.sender != pcAddress || m.length < 6)
        return;
    send(line, plantTelegram(line, m.zone, m.receiver, m.sender, blocktransfer::commandReply,
                             {m.data[0], m.data[1], m_startReply}));
    if (m_startReply != blocktransfer::replyAccepted)
        return;
    Incoming in;
    in.block = {line,      m.zone,       m.sender, m.receiver, readBigEndian16(m.data),
                m.data[3], QByteArray(), 0};
    in.expected = readBigEndian16(m.data + 4);
    m_incoming[line] = in;
}

// Data telegrams are matched by line and sender alone, as they are not checked for a block id.
// Without an open block on the line they are dropped.
void CentralControl::takeBlockData(int line, const canmsg20& m) {
    const auto it = m_incoming.find(line);
    if (m.sender != pcAddress || it == m_incoming.end() || it->second.block.sender != m.sender)
        return;
    Incoming& in = it->second;
    // Bytes past the announced count are padding and belong to no block.
    for (int k = 0; k < m.length; ++k) {
        // The count goes on through the padding, which is why takeBlockEnd accepts a count above
        // the expected one. With 10 bytes announced and two telegrams of 8, the count ends at 16
        // while 10 bytes enter the data and the sum.
        if (++in.count > in.expected)
            continue;
        in.sum = static_cast<uint16_t>(in.sum + m.data[k]);
        in.block.data.append(static_cast<char>(m.data[k]));
    }
}

// An end for a block that is not open, or with another id or receiver, is answered as faulty but
// recorded nowhere, and an open block stays open. A matching end closes the block either way and
// keeps it in m_pcBlocks with the code sent.
void CentralControl::takeBlockEnd(int line, const canmsg20& m) {
    if (m.sender != pcAddress || m.length < 4)
        return;
    const uint16_t id = readBigEndian16(m.data);
    const auto it = m_incoming.find(line);
    const bool open = it != m_incoming.end() && it->second.block.receiver == m.receiver &&
                      it->second.block.id == id;
    // The sum is kept in 16 bits on both sides, so it compares modulo 65536.
    const bool complete = open && it->second.sum == readBigEndian16(m.data + 2) &&
                          it->second.count >= it->second.expected;
    const uint8_t code = complete ? blocktransfer::replyComplete : blocktransfer::replyFaulty;
    send(line, plantTelegram(line, m.zone, m.receiver, m.sender, blocktransfer::commandReply,
                             {m.data[0], m.data[1], code}));
    if (!open)
        return;
    it->second.block.reply = code;
    m_pcBlocks.push_back(it->second.block);
    m_incoming.erase(it);
}

// Moves the block in flight on this line one step on. The reply must come from the PC, go to the
// block's sender and carry its id; anything else leaves the state and the timeout untouched.
void CentralControl::takeBlockReply(int line, const canmsg20& m) {
    const auto it = m_sending.find(line);
    if (it == m_sending.end() || m.length < 3)
        return;
    Sending& sending = it->second;
    BlockOutcome& outcome = m_outcomes[sending.outcome];
    if (m.sender != pcAddress || m.receiver != outcome.block.sender ||
        readBigEndian16(m.data) != outcome.id)
        return;
    const uint8_t code = m.data[2];
    if (sending.waitingForEnd) {
        outcome.endReply = code;
        // Starting the next block appends to m_outcomes and may move its elements, so neither
        // outcome nor sending may be used after this call.
        finishBlock(line);
        return;
    }
    outcome.startReply = code;
    if (code != blocktransfer::replyAccepted) {
        finishBlock(line);
        return;
    }
    const SimBlock& block = outcome.block;
    uint16_t sum = 0;
    // An empty block skips the loop, and its end telegram follows directly with the sum 0.
    for (qsizetype from = 0; from < block.data.size(); from += blocktransfer::dataPerTelegram) {
        const QByteArray part = block.data.mid(from, blocktransfer::dataPerTelegram);
        canmsg20 data =
            plantTelegram(line, block.zone, block.sender, broadcastAddress, canCommandBlockData,
                          std::vector<uint8_t>(part.begin(), part.end()));
        // plantTelegram makes a normal telegram and leaves out the extended flag in the line's own
        // zone; block data needs its own kind and always the extended form.
        data.kind = canKindBlockDataToAll;
        data.flags = canFlagExtended;
        send(line, data);
        for (const char c : part)
            sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(c));
    }
    send(line, plantTelegram(line, block.zone, block.sender, pcAddress, blocktransfer::commandEnd,
                             {high(outcome.id), low(outcome.id), high(sum), low(sum)}));
    sending.waitingForEnd = true;
    // The reply to the end gets a full timeout of its own, counted from here.
    sending.since = m_now;
}

// An entry in m_sending marks the line as busy. The block then just waits in the queue until
// finishBlock reaches it.
void CentralControl::sendBlock(int line, SimBlock block, SimClock::time_point now) {
    m_now = now;
    m_toSend[line].push_back(std::move(block));
    if (!m_sending.contains(line))
        startNextBlock(line);
}

void CentralControl::startNextBlock(int line) {
    std::deque<SimBlock>& queue = m_toSend[line];
    if (queue.empty())
        return;
    BlockOutcome outcome;
    outcome.line = line;
    outcome.block = std::move(queue.front());
    queue.pop_front();
    // The zone forms the high byte and a counter shared by all lines the low byte: zone 2 with
    // counter 5 gives 0x0205. The counter wraps after 255, so ids repeat after 256 blocks.
    outcome.id = static_cast<uint16_t>(outcome.block.zone << 8 | ++m_blockCounter);
    // Refers into outcome, so the start telegram must be built before outcome is moved into the
    // list.
    const SimBlock& block = outcome.block;
    const auto size = static_cast<uint16_t>(block.data.size());
    send(line, plantTelegram(line, block.zone, block.sender, pcAddress, blocktransfer::commandStart,
                             {high(outcome.id), low(outcome.id), blocktransfer::startToAll,
                              block.kindCode, high(size), low(size)}));
    m_outcomes.push_back(std::move(outcome));
    // The outcome is remembered by index, because references into the vector do not survive its
    // growth.
    m_sending[line] = {m_outcomes.size() - 1, false, m_now};
}

// The entry is erased even when no block is waiting; otherwise the line would count as busy for
// good and sendBlock would start nothing.
void CentralControl::finishBlock(int line) {
    m_sending.erase(line);
    startNextBlock(line);
}

void CentralControl::tick(SimClock::time_point now) {
    m_now = now;
    // finishBlock erases and inserts entries of m_sending, so the late lines are collected before
    // any of them is finished.
    std::vector<int> late;
    for (const auto& [line, sending] : m_sending) {
        if (now >= sending.since + m_replyTimeout)
            late.push_back(line);
    }
    for (const int line : late) {
        m_outcomes[m_sending[line].outcome].timedOut = true;
        finishBlock(line);
    }
}

// Gives the earliest moment at which tick has something to give up, or nothing while no block
// awaits a reply.
std::optional<SimClock::time_point> CentralControl::nextDeadline() const {
    std::optional<SimClock::time_point> next;
    for (const auto& [line, sending] : m_sending) {
        const SimClock::time_point due = sending.since + m_replyTimeout;
        if (!next || due < *next)
            next = due;
    }
    return next;
}
