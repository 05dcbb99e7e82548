/*
 * Collects received bytes up to a fixed size and sorts them into kinds of reply, checking length
 * and closing XOR before any command or state byte is looked at.
 */
#include "apps/panel/dravikreply.h"

namespace dravik {

void ReceiveBuffer::clear() {
    m_count = 0;
    m_tooLong = false;
}

void ReceiveBuffer::append(uint8_t byte) {
    if (m_count < capacity)
        m_bytes[m_count++] = byte;
    // Set by the 42nd byte itself, so 41 bytes are the most that still get parsed.
    if (m_count >= capacity)
        m_tooLong = true;
}

bool validreply(std::span<const uint8_t> bytes) {
    if (bytes.size() <= 3)
        return false;
    uint8_t check = 0;
    // Byte 0 stays out of the sum: with 1 and 3 in bytes 1 and 2, a 4-byte reply must end in 2.
    for (std::size_t i = 1; i + 1 < bytes.size(); ++i)
        check ^= bytes[i];
    return check == bytes.back();
}

Reply parsereply(const ReceiveBuffer& buffer) {
    if (buffer.tooLong())
        return {ReplyKind::TooLong};
    const std::span<const uint8_t> bytes = buffer.bytes();
    if (!validreply(bytes))
        return {ReplyKind::Invalid};
    if (bytes.size() == noReadLength && bytes[1] == 1 && bytes[2] == 3)
        return {ReplyKind::NoRead};
    if (bytes.size() != bottleLength)
        return {ReplyKind::Other};
    if (bytes[2] != bottleCommand)
        return {ReplyKind::Frame};
    // Low byte first: 0x34 in byte 3 and 0x12 in byte 4 give 0x1234.
    const auto number = static_cast<uint16_t>(bytes[4] << 8 | bytes[3]);
    const bool read = bytes[10] == bottleRead || bytes[10] == bottleReadAlt;
    return {read ? ReplyKind::Bottle : ReplyKind::Id, number};
}

} // namespace dravik
