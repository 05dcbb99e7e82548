#include "apps/panel/rowcommands.h"

#include "shared/link/sendqueue.h"
#include "shared/model/byteorder.h"
#include "shared/model/deviceid.h"
#include "shared/ui/devicecommands.h"

#include <vector>

namespace {

// A telegram from the PC with its data bytes still zero, for the caller to fill.
canmsg20 telegram(uint8_t zone, uint8_t receiver, uint8_t command, uint8_t length, uint8_t kind) {
    return maketelegram(zone, pcAddress, receiver, command, std::vector<uint8_t>(length), kind,
                        canFlagExtended);
}

} // namespace

canmsg20 repeattelegram(const transport& record) {
    canmsg20 t = telegram(deviceZone(record.sendstation), 0, 29, 6, canKindNormal);
    t.data[0] = 128;
    t.data[1] = 2;
    writeBigEndian32(&t.data[2], record.tan);
    return t;
}

std::optional<canmsg20> canceltelegram(const transport& record) {
    if (record.flags & transportFlagArrivalMail)
        return std::nullopt;
    return devicecommands::slotcancel(record.sendstation, record.reportbytes[3]);
}

std::optional<canmsg20> confirmtelegram(transport& rowcopy) {
    if (rowcopy.flags & transportFlagConfirmed)
        return std::nullopt;
    rowcopy.flags |= transportFlagConfirmed;
    canmsg20 t = telegram(0, pcAddress, 155, 10, canKindPcMessage);
    t.data[0] = 0;
    t.data[1] = 1;
    writeBigEndian32(&t.data[2], rowcopy.tan);
    writeBigEndian32(&t.data[6], rowcopy.ownoffset);
    return t;
}

ZvResult sendrowcommand(SendQueue& queue, canmsg20 telegram) {
    return queue.sendcan(telegram, true, SendFailure::Drop);
}
