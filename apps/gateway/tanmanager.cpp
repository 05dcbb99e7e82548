#include "apps/gateway/tanmanager.h"

#include "apps/gateway/gatewaytelegrams.h"
#include "shared/link/transportaccess.h"
#include "shared/model/byteorder.h"

namespace {

// Where each command carries its zone and its three number bytes.
struct NumberPlace {
    uint8_t command;
    int zoneByte;
    int firstNumberByte;
};

constexpr NumberPlace numberPlaces[] = {
    {commandTransportNumberReport, 2, 3},
    {commandTransportNumberState, 0, 1},
    {commandTransportNumber, 1, 2},
};

constexpr int numberBytes = 3;

// Marks of a line that arrived damaged (kind-10 lines carry the top bit alone and are sound).
constexpr uint8_t damageFlags = canFlagPortError | canFlagLengthMismatch | canFlagBadLengthByte;

} // namespace

void TTANManager::loadtans(const properties& settings, TransportAccess& history,
                           RepZoneLookup repzone) {
    m_setTAN = settings.setTAN;
    m_repzone = std::move(repzone);
    m_numbers.fill(0);
    transport record{};
    for (ZvResult r = history.readtransport(record, FahrtReadMode::First); r == ZvResult::Done;
         r = history.readtransport(record, FahrtReadMode::Next))
        raise(static_cast<uint8_t>(record.tan >> 24), record.tan & numberMask);
}

void TTANManager::raisetan(const canmsg20& record) {
    // A garbled number cannot be taken back before the next start, and the plant would jump
    // its numbering to it.
    if (record.flags & damageFlags)
        return;
    for (const NumberPlace& place : numberPlaces) {
        if (place.command != record.command)
            continue;
        if (record.length < place.firstNumberByte + numberBytes)
            return;
        raise(record.data[place.zoneByte], readBigEndian24(record.data + place.firstNumberByte));
        return;
    }
}

void TTANManager::raise(uint8_t zone, uint32_t number) {
    const uint8_t z = m_repzone ? m_repzone(zone) : uint8_t{0};
    if (number > m_numbers[z])
        m_numbers[z] = number;
}

void TTANManager::sendtans() {
    if (!m_setTAN)
        return;
    for (int i = 1; i < properties::tableSize; ++i) {
        if (m_numbers[i] != 0)
            m_sender.send(transportNumberTelegram(static_cast<uint8_t>(i), m_numbers[i]));
    }
}
