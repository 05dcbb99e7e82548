#pragma once

#include <array>
#include <cstdint>
#include <span>

// The bottle reader's line: the poll request the panel sends once a second and the replies the
// reader answers with. Bytes are counted from 0; every frame closes with the XOR of its bytes 1
// to count - 2.
namespace dravik {

inline constexpr std::array<uint8_t, 6> pollRequest{0x01, 0x02, 0x08, 0x64, 0x6E, 0x0D};

// The replies the reader gives: 4 bytes for "nothing read", 12 bytes for a bottle label.
inline constexpr int noReadLength = 4;
inline constexpr int bottleLength = 12;
// Byte 2 of a bottle reply and the values of its byte 10 that mean a bottle was read.
inline constexpr uint8_t bottleCommand = 13;
inline constexpr uint8_t bottleRead = 1;
inline constexpr uint8_t bottleReadAlt = 32;

// What arrives between two polls. A reply of 42 bytes or more is no reply of the reader: it is
// marked too long, and what comes after the 42nd byte is dropped, so that a chattering line
// can never write past the buffer or wrap the count.
class ReceiveBuffer {
  public:
    static constexpr int capacity = 42;

    void clear();
    void append(uint8_t byte);
    int count() const { return m_count; }
    bool tooLong() const { return m_tooLong; }
    std::span<const uint8_t> bytes() const { return {m_bytes.data(), m_count}; }

  private:
    std::array<uint8_t, capacity> m_bytes{};
    uint8_t m_count = 0;
    bool m_tooLong = false;
};

enum class ReplyKind {
    Invalid, // 3 bytes or fewer, or the closing XOR does not match: logged only
    TooLong, // logged only
    NoRead,  // the reader saw no bottle
    Bottle,  // a bottle was read: number holds it
    Id,      // a bottle reply with another state: number holds the label, which is only logged
    Frame,   // a valid 12-byte reply of another command: only shows the window
    Other,   // any other valid reply: ignored
};

struct Reply {
    ReplyKind kind = ReplyKind::Invalid;
    uint16_t number = 0; // bytes 4 and 3, for Bottle and Id

    friend bool operator==(const Reply&, const Reply&) = default;
};

// True when bytes holds more than 3 bytes and its last byte is the XOR of bytes 1 to count - 2.
bool validreply(std::span<const uint8_t> bytes);
// What the buffer holds now.
Reply parsereply(const ReceiveBuffer& buffer);

} // namespace dravik
