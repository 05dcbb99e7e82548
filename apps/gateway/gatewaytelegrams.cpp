/*
 * Builds telegrams for the plant, each by one call of maketelegram() with its addresses, command
 * and data bytes; numbers wider than a byte go high byte first.
 */
#include "apps/gateway/gatewaytelegrams.h"

#include "shared/model/deviceid.h"
#include "shared/services/zv20fkts.h"

#include <vector>

canmsg20 blockReplyTelegram(uint8_t zone, uint8_t requestSender, uint8_t requestReceiver,
                            uint16_t blockNumber, BlockReplyCode code) {
    // The request's sender and receiver change places, so the reply goes back to where the request
    // came from. Block 0x0123 gives the bytes 0x01 and 0x23.
    return maketelegram(zone, requestReceiver, requestSender, blocktransfer::commandReply,
                        {static_cast<uint8_t>(blockNumber >> 8), static_cast<uint8_t>(blockNumber),
                         static_cast<uint8_t>(code)},
                        canKindNormal, canFlagExtended);
}

canmsg20 answer164Telegram(uint8_t zone, uint8_t requestData1) {
    return maketelegram(zone, pcAddress, ccAddress, commandQuery164,
                        {answer164Code, 0, requestData1}, canKindNormal, canFlagExtended);
}

canmsg20 clockTelegram(uint8_t zone, const DateTimeFields& local) {
    // The year goes in as its offset from 2000, so 2025 becomes 25. Seconds are not sent.
    return maketelegram(zone, pcAddress, ccAddress, commandClock,
                        {0, TZV20Fkts::tobcd(local.year - 2000), TZV20Fkts::tobcd(local.month),
                         TZV20Fkts::tobcd(local.day), TZV20Fkts::tobcd(local.hour),
                         TZV20Fkts::tobcd(local.minute)});
}

canmsg20 transportNumberTelegram(uint8_t zone, uint32_t number) {
    // Only the low 24 bits are sent: 0x01234567 gives 0x23, 0x45, 0x67.
    return maketelegram(zone, pcAddress, ccAddress, commandNumbersToPlant,
                        {numbersTransportNumber, static_cast<uint8_t>(number >> 16),
                         static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)});
}
