/*
 * Packs one key code into a telegram for the given zone.
 */
#include "apps/tools/programmer/handsettelegram.h"

canmsg20 keytelegram(uint8_t zone, uint8_t code) {
    return maketelegram(zone, handsetSender, handsetReceiver, handsetKeyCommand, {code},
                        handsetKeyPriority, 0);
}
