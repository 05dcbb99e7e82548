/*
 * Turns one telegram line into the chunks that carry it with a chosen fault, and looks the faults
 * up by name. Nothing is sent here: a pause is only noted as the gap of a chunk, and the
 * transmitter keeps it.
 */
#include "tests/plantsim/linefaults.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<const char*, LineFault>, 8> faultNames = {{
    {"none", LineFault::none},
    {"split", LineFault::splitWrite},
    {"lf", LineFault::lfAfterCr},
    {"latelf", LineFault::lfInLaterWrite},
    {"stray", LineFault::strayByte},
    {"straychar", LineFault::strayChar},
    {"lower", LineFault::lowerCaseHex},
    {"badlength", LineFault::wrongLengthByte},
}};

// Keeps the low eight bits and pads to two digits: 5 becomes 05, and 256 wraps to 00.
QByteArray hexPair(int value) {
    return QByteArray::number(value & 0xFF, 16).rightJustified(2, '0').toUpper();
}

} // namespace

QList<OutChunk> faultyLine(const QByteArray& line, LineFault fault) {
    // The split and both insertions use this position; for an odd length the second part is the
    // longer one.
    const qsizetype middle = line.size() / 2;
    switch (fault) {
    case LineFault::none:
        return {OutChunk{line}};
    case LineFault::splitWrite:
        return {OutChunk{line.left(middle)}, OutChunk{line.mid(middle), faultPause}};
    case LineFault::lfAfterCr:
        return {OutChunk{line + '\n'}};
    case LineFault::lfInLaterWrite:
        // The line already ends with its CR, so the LF alone makes up the later chunk.
        return {OutChunk{line}, OutChunk{"\n", faultPause}};
    case LineFault::strayByte:
        return {OutChunk{QByteArray(line).insert(middle, static_cast<char>(0x8C))}};
    case LineFault::strayChar:
        return {OutChunk{QByteArray(line).insert(middle, 'A')}};
    case LineFault::lowerCaseHex:
        return {OutChunk{line.toLower()}};
    case LineFault::wrongLengthByte: {
        bool ok = false;
        const int length = line.left(2).toInt(&ok, 16);
        // Only the first pair changes: 0A becomes 0B while the rest stays. If the line does not
        // begin with a hex number, the pair becomes 00.
        return {OutChunk{hexPair(ok ? length + 1 : 0) + line.mid(2)}};
    }
    }
    return {OutChunk{line}};
}

// Repeats the pattern up to exactly count characters: 10 give GARBAGE-GA.
QByteArray garbage(int count) {
    static const QByteArray pattern = "GARBAGE-";
    QByteArray text;
    text.reserve(count);
    for (int k = 0; k < count; ++k)
        text.append(pattern[k % pattern.size()]);
    return text;
}

// The match is exact, including case; an unknown name gives no value rather than the fault none.
std::optional<LineFault> lineFaultByName(QByteArrayView name) {
    for (const auto& [text, fault] : faultNames) {
        if (name == text)
            return fault;
    }
    return std::nullopt;
}
