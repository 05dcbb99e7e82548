#pragma once

#include "shared/model/blocktelegrams.h"
#include "shared/model/canmsg20.h"
#include "shared/model/zvdatetime.h"

#include <cstdint>

// The telegrams that the gateway itself sends to the central controls, and the commands it
// answers. Every one goes out as sender 252 (the PC), kind 5, with all other bytes 0.

inline constexpr uint8_t commandTransportNumberReport = 16;
inline constexpr uint8_t commandTransportNumberState = 21;
inline constexpr uint8_t commandRequest = 71;
inline constexpr uint8_t commandTransportNumber = 151;
inline constexpr uint8_t commandNumbersToPlant = 153;
inline constexpr uint8_t commandQuery164 = 164;
inline constexpr uint8_t commandClock = 169;

// D0 of command 71 with which a zone asks for the clock (and the transport numbers).
inline constexpr uint8_t requestClockAndNumbers = 6;
// D0 of the number telegram: a zone's highest known transport number follows.
inline constexpr uint8_t numbersTransportNumber = 33;
// D0 of the query 164 that the gateway answers, and the first data byte of its answer.
inline constexpr uint8_t query164Asked = 16;
inline constexpr uint8_t answer164Code = 17;

enum class BlockReplyCode : uint8_t {
    StartAccepted = blocktransfer::replyAccepted,
    Complete = blocktransfer::replyComplete,
    Faulty = blocktransfer::replyFaulty,
};

// The reply to a block telegram: sender and receiver are those of the request, swapped.
canmsg20 blockReplyTelegram(uint8_t zone, uint8_t requestSender, uint8_t requestReceiver,
                            uint16_t blockNumber, BlockReplyCode code);
canmsg20 answer164Telegram(uint8_t zone, uint8_t requestData1);
// The plant's clock: year - 2000, month, day, hour and minute of the local time.
canmsg20 clockTelegram(uint8_t zone, const DateTimeFields& local);
// A zone's highest known transport number (24 bits).
canmsg20 transportNumberTelegram(uint8_t zone, uint32_t number);
