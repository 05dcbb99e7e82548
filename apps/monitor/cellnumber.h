#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Numbers typed into the cells of the monitor's grids, read as the class library's integer
// parser reads them: decimal, or hexadecimal after "$" or "0x", with an optional sign; any other
// text is 0.

// A byte cell shown in decimal (or a "0x" cell of the decoding table). Nothing when the text is a
// number outside 0 to 255: the cell is refused rather than its low eight bits kept.
std::optional<uint8_t> cellByte(const QString& text);
// A byte cell shown in hexadecimal: the text is hexadecimal digits, or "#" and a decimal number.
std::optional<uint8_t> cellHexByte(const QString& text);

inline constexpr uint8_t maxGroup = 50;
// A sender group: a number outside 0 to 50 becomes 50.
uint8_t cellGroup(const QString& text);
