#pragma once

#include "shared/model/canmsg20.h"

#include <array>
#include <cstdint>

// What makes a block that a central control sends to the PC whole. The gateway confirms a block to
// the central control only when this says it is complete, and the main program reads a block back
// out of the message log by the same rules, so that every block the plant takes as delivered is
// one the PC can read back; a block that does not pass is answered as faulty and sent again.
//
// Which records lie in the block's zone is the caller's part: the gateway follows data to all
// devices by the line they arrive on and writes the block's zone into them, and the read-back
// compares the zone that the log shows.
namespace blocktransfer {

// The PC holds a block with a length of one byte, so a longer block cannot be read back.
inline constexpr int maxBlockLength = 255;

// What the end telegram says of a block.
enum class BlockVerdict {
    Complete,
    NoBlock,    // no block of the zone is open
    OtherBlock, // the end names another block number, sender or receiver
    TooLong,    // the start announced more data bytes than the PC reads back
    Short,      // fewer data bytes came than the start announced
    WrongSum,   // the announced bytes do not add up to the end's checksum
};

// A few words for the log.
const char* verdictText(BlockVerdict verdict);

class BlockAssembly {
  public:
    // Whether a start telegram opens a block that the PC takes: one to the PC whose data go to all
    // devices. A start to the PC of any other form opens nothing and leaves an open block alone.
    static bool opensBlock(const canmsg20& start);

    BlockAssembly() = default;
    // The block a start telegram opens (one that passes opensBlock).
    explicit BlockAssembly(const canmsg20& start);

    uint16_t number() const { return m_number; }
    uint8_t sender() const { return m_sender; }
    // The data bytes the start announced, in full 16 bits.
    int announced() const { return m_announced; }

    // Whether a record of the block's zone is one of its data telegrams: data to all devices (kind
    // 9, receiver 255) from the block's sender. Data telegrams of another kind are not part of a
    // block.
    bool isData(const canmsg20& record) const;
    // Takes the bytes of one of its data telegrams, in order; bytes past the announced count are
    // padding and are neither kept nor summed.
    void addData(const canmsg20& record);

    // Whether a record of the block's zone is its end telegram: from the block's sender to its
    // receiver, with the block's number.
    bool isEnd(const canmsg20& record) const;
    // What an end telegram of the block's zone says of it; Complete only when it is the block's
    // own end, the PC can hold the block, all announced bytes came and they match the checksum.
    BlockVerdict verdict(const canmsg20& end) const;

    // The bytes kept so far, at most the announced count.
    int kept() const { return m_kept; }
    const uint8_t* data() const { return m_data.data(); }

  private:
    uint16_t m_number = 0;
    uint8_t m_sender = 0;
    uint8_t m_receiver = 0;
    int m_announced = 0;
    int m_kept = 0;
    uint16_t m_sum = 0;
    std::array<uint8_t, maxBlockLength> m_data{};
};

} // namespace blocktransfer
