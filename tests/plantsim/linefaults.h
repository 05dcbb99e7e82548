#pragma once

#include "tests/plantsim/pacedtransmitter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// Damage a real line does to a telegram, applied to one line before it goes out.
enum class LineFault {
    none,
    splitWrite,      // the line arrives in two parts with a pause between them
    lfAfterCr,       // CR LF, both in the same write
    lfInLaterWrite,  // the LF after the CR comes only after a pause
    strayByte,       // a byte 0x8C in the middle of the line
    strayChar,       // one extra character in the middle of the line
    lowerCaseHex,    // lower-case digits
    wrongLengthByte, // the length pair one higher than the line is long
};

// The pause inside a split line, long enough for the receiver to read the first part alone.
inline constexpr std::chrono::milliseconds faultPause{50};

// The chunks that carry the line (CR included) with the fault.
QList<OutChunk> faultyLine(const QByteArray& line, LineFault fault);

// Text without a CR that never becomes a telegram.
QByteArray garbage(int count);

// Fault names as scripts and commands write them: none, split, lf, latelf, stray, straychar,
// lower, badlength.
std::optional<LineFault> lineFaultByName(QByteArrayView name);
