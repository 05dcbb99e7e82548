#include "apps/gateway/lineformat.h"

#include "shared/model/deviceid.h"
#include "shared/model/hexdigit.h"

#include <algorithm>

namespace {

constexpr char cr = '\r';
constexpr uint8_t lengthByteExtended = 0x80;
constexpr uint8_t lengthByteMask = 0x1F;
constexpr int minPairs = 8;
constexpr int maxPairs = 16;
// Pairs around the data: length, sender, receiver, command in front, trailer and kind behind.
constexpr int framePairs = 8;
constexpr char pcTrailer[] = "995959";

constexpr uint8_t flagsBadLengthByte = canFlagNotEvaluated | canFlagBadLengthByte;
constexpr uint8_t flagsLengthMismatch = canFlagNotEvaluated | canFlagLengthMismatch;
constexpr uint8_t flagsPortError = canFlagNotEvaluated | canFlagPortError;

// Most data bytes each sent form carries within 16 pairs.
constexpr uint8_t maxDataNormal = 8;
constexpr uint8_t maxDataBlockDataWithReceiver = 9;
constexpr uint8_t maxDataBlockDataToAll = 10;
constexpr uint8_t maxDataExtendedWithZone = 7;

// The byte of the two characters starting at character `first` (counted from 1) of the text in
// front of the CR; 0 when either character is not there.
uint8_t pairAt(QByteArrayView text, qsizetype first) {
    if (first < 1 || first + 1 > text.size())
        return 0;
    const int high = hexDigitValue(static_cast<unsigned char>(text[first - 1]));
    const int low = hexDigitValue(static_cast<unsigned char>(text[first]));
    // A pair with anything but two hexadecimal digits reads as 0, like a number that is none.
    if (high < 0 || low < 0)
        return 0;
    return static_cast<uint8_t>(high << 4 | low);
}

void appendHex(QByteArray& line, uint8_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    line.append(digits[value >> 4]);
    line.append(digits[value & 0x0F]);
}

void appendData(QByteArray& line, const canmsg20& m, int from, int to) {
    for (int k = from; k < to; ++k)
        appendHex(line, m.data[k]);
}

void appendTail(QByteArray& line, uint8_t kind) {
    line.append(pcTrailer);
    appendHex(line, kind);
    line.append(cr);
}

uint8_t maxDataOf(const canmsg20& m, bool shortForm) {
    if ((m.flags & canFlagExtended) == 0)
        return shortForm ? canMaxDataLength : maxDataNormal;
    switch (m.kind) {
    case canKindBlockDataWithReceiver:
        return maxDataBlockDataWithReceiver;
    case canKindBlockDataToAll:
        return maxDataBlockDataToAll;
    default:
        return maxDataExtendedWithZone;
    }
}

} // namespace

canmsg20 parseline(QByteArrayView line, bool lineError, ZvDateTime arrival) {
    canmsg20 m{};
    // The character count N of the line includes its CR; a fragment without one is counted as if
    // its CR followed, so that the trailer is still read from its end.
    const bool terminated = !line.isEmpty() && line.back() == cr;
    const QByteArrayView text = terminated ? line.chopped(1) : line;
    const qsizetype n = text.size() + 1;

    const uint8_t lengthByte = pairAt(text, 1);
    int pairs = lengthByte;
    if (lengthByte & lengthByteExtended) {
        m.flags |= canFlagExtended;
        pairs = lengthByte & lengthByteMask;
    }
    if (pairs < minPairs || pairs > maxPairs) {
        m.flags |= flagsBadLengthByte;
        pairs = std::clamp(pairs, minPairs, maxPairs);
    }
    if (!terminated || 2 * pairs + 1 != n)
        m.flags |= flagsLengthMismatch;
    if (lineError)
        m.flags |= flagsPortError;

    m.sender = pairAt(text, 3);
    m.receiver = pairAt(text, 5);
    m.command = pairAt(text, 7);
    m.kind = pairAt(text, n - 2);
    m.trailer[0] = pairAt(text, n - 4);
    m.trailer[1] = pairAt(text, n - 6);
    m.trailer[2] = pairAt(text, n - 8);
    m.length = static_cast<uint8_t>(pairs - framePairs);
    for (int k = 0; k < m.length; ++k)
        m.data[k] = pairAt(text, 9 + 2 * k);
    m.time = arrival;
    return m;
}

void applyExtendedKind(canmsg20& m) {
    if (m.length == 0)
        m.flags |= flagsBadLengthByte;
    switch (m.kind) {
    case canKindBlockDataWithReceiver:
        // The line carried the last data byte where the command stands.
        if (m.length < canMaxDataLength) {
            m.data[m.length] = m.command;
            ++m.length;
        }
        m.command = canCommandBlockData;
        break;
    case canKindBlockDataToAll:
        // The line carried neither receiver nor command: those two pairs were the first data.
        std::copy_backward(m.data, m.data + canMaxDataLength - 2, m.data + canMaxDataLength);
        m.data[0] = m.receiver;
        m.data[1] = m.command;
        m.command = canCommandBlockData;
        m.receiver = broadcastAddress;
        m.length = static_cast<uint8_t>(std::min(m.length + 2, int{canMaxDataLength}));
        break;
    case canKindPcMessage:
        m.flags |= canFlagNotEvaluated;
        break;
    default: {
        // The first data pair is the zone the telegram belongs to; 0 and 255 name no zone.
        const uint8_t zone = m.data[0];
        if (zone >= 1 && zone <= 254)
            m.zone = zone;
        std::copy(m.data + 1, m.data + canMaxDataLength, m.data);
        m.data[canMaxDataLength - 1] = 0;
        if (m.length > 0)
            --m.length;
        break;
    }
    }
}

canmsg20 decodeReceivedLine(QByteArrayView line, bool lineError, uint8_t portZone,
                            ZvDateTime arrival) {
    canmsg20 m = parseline(line, lineError, arrival);
    m.zone = portZone;
    if (m.flags & canFlagExtended)
        applyExtendedKind(m);
    return m;
}

QByteArray buildline(const canmsg20& m, uint8_t zoneLineOptions) {
    const bool extended = (m.flags & canFlagExtended) != 0;
    const bool shortForm = !extended && (zoneLineOptions & zv13ShortLineForm) != 0;
    const uint8_t n = m.length;
    if (n > maxDataOf(m, shortForm))
        return {};
    if (extended && m.kind == canKindBlockDataWithReceiver && n == 0)
        return {};

    QByteArray line;
    line.reserve(2 * maxPairs + 1);
    if (shortForm) {
        appendHex(line, m.sender);
        appendHex(line, m.receiver);
        appendHex(line, m.command);
        appendData(line, m, 0, n);
        line.append(cr);
        return line;
    }
    if (!extended) {
        appendHex(line, static_cast<uint8_t>(n + framePairs));
        appendHex(line, m.sender);
        appendHex(line, m.receiver);
        appendHex(line, m.command);
        appendData(line, m, 0, n);
        appendTail(line, m.kind);
        return line;
    }
    switch (m.kind) {
    case canKindBlockDataWithReceiver:
        appendHex(line, static_cast<uint8_t>(0x88 + n - 1));
        appendHex(line, m.sender);
        appendHex(line, m.receiver);
        appendHex(line, m.data[n - 1]);
        appendData(line, m, 0, n - 1);
        break;
    case canKindBlockDataToAll:
        appendHex(line, static_cast<uint8_t>(0x86 + n));
        appendHex(line, m.sender);
        appendData(line, m, 0, n);
        break;
    default:
        appendHex(line, static_cast<uint8_t>(0x89 + n));
        appendHex(line, m.sender);
        appendHex(line, m.receiver);
        appendHex(line, m.command);
        appendHex(line, m.zone);
        appendData(line, m, 0, n);
        break;
    }
    appendTail(line, m.kind);
    return line;
}
