/*
 * Gathers the data bytes of one block between its start and end telegrams and judges whether it
 * arrived whole. A start that passes opensBlock constructs the object, records accepted by isData
 * go to addData in order of arrival, and verdict compares the kept count and running sum with the
 * end telegram.
 */
#include "shared/model/blockassembly.h"

#include "shared/model/blocktelegrams.h"
#include "shared/model/byteorder.h"
#include "shared/model/deviceid.h"

#include <algorithm>

namespace blocktransfer {

const char* verdictText(BlockVerdict verdict) {
    switch (verdict) {
    case BlockVerdict::Complete:
        return "complete";
    case BlockVerdict::NoBlock:
        return "no block open";
    case BlockVerdict::OtherBlock:
        return "the end belongs to another block";
    case BlockVerdict::TooLong:
        return "more data bytes announced than the PC reads back";
    case BlockVerdict::Short:
        return "fewer data bytes than announced";
    case BlockVerdict::WrongSum:
        return "checksum does not match";
    }
    return "";
}

bool BlockAssembly::opensBlock(const canmsg20& start) {
    return start.command == commandStart && start.receiver == pcAddress &&
           start.data[2] == startToAll;
}

BlockAssembly::BlockAssembly(const canmsg20& start)
    : m_number(readBigEndian16(start.data)), m_sender(start.sender), m_receiver(start.receiver),
      m_announced(readBigEndian16(start.data + 4)) {}

bool BlockAssembly::isData(const canmsg20& record) const {
    return record.command == commandData && record.kind == dataKind &&
           record.receiver == broadcastAddress && record.sender == m_sender;
}

// With 10 bytes announced and two records of 6, the second adds 4 and its last 2 are ignored. The
// cap of 255 bytes keeps the index inside m_data and the sum at 65025 at most, so it cannot wrap.
void BlockAssembly::addData(const canmsg20& record) {
    const int keep = std::min(m_announced, maxBlockLength);
    const int length = std::min(record.length, canMaxDataLength);
    for (int k = 0; k < length && m_kept < keep; ++k) {
        m_data[static_cast<size_t>(m_kept++)] = record.data[k];
        m_sum = static_cast<uint16_t>(m_sum + record.data[k]);
    }
}

bool BlockAssembly::isEnd(const canmsg20& record) const {
    return record.command == commandEnd && record.sender == m_sender &&
           record.receiver == m_receiver && readBigEndian16(record.data) == m_number;
}

BlockVerdict BlockAssembly::verdict(const canmsg20& end) const {
    if (!isEnd(end))
        return BlockVerdict::OtherBlock;
    // Must precede the count check: addData stops at 255, so a block announced with 300 bytes
    // would otherwise be reported as Short.
    if (m_announced > maxBlockLength)
        return BlockVerdict::TooLong;
    if (m_kept < m_announced)
        return BlockVerdict::Short;
    if (readBigEndian16(end.data + 2) != m_sum)
        return BlockVerdict::WrongSum;
    return BlockVerdict::Complete;
}

} // namespace blocktransfer
