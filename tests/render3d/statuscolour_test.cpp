/*
 * Runs a table of mark and status bytes through statusColour and checks which colour, or none,
 * comes out. Rows that set several inputs at once pin which rule wins.
 */
#include "shared/render3d/statuscolour.h"

#include <gtest/gtest.h>

namespace {

struct ColourCase {
    const char* name;
    uint8_t cmd20mark; // status2 byte 8
    uint8_t cmd5mark;  // status2 byte 7
    uint8_t status;    // status byte 3
    uint8_t errors;    // status byte 6
    std::optional<GlColour> expected;
};

constexpr GlColour yellow{0.7, 0.7, 0, 1};
constexpr GlColour green{0, 0.7, 0, 1};
constexpr GlColour red{1, 0, 0, 1};

TEST(StatusColour, LaterRulesWin) {
    // Read as bits, 0x82 holds both 0x80 and 0x02, and red wins; 0x41 holds neither, so nothing is
    // painted.
    const ColourCase cases[] = {
        {"nothing set keeps the caller's colour", 0, 0, 0, 0, std::nullopt},
        {"yellow mark", 1, 0, 0, 0, yellow},
        {"green mark beats the yellow mark", 1, 1, 0, 0, green},
        {"yellow status bit beats the green mark", 0, 1, 0x02, 0, yellow},
        {"error bit beats the yellow bit", 0, 1, 0x82, 0, red},
        {"one error is not yet red", 0, 1, 0, 1, green},
        {"two errors are red whatever else is set", 1, 1, 0x02, 2, red},
        {"other status bits paint nothing", 0, 0, 0x41, 0, std::nullopt},
    };
    for (const ColourCase& c : cases) {
        // Both records start zeroed for each row, so only the four bytes under test differ.
        zvstatus s{};
        zvstatus2 s2{};
        s2.cmd20mark = c.cmd20mark;
        s2.cmd5mark = c.cmd5mark;
        s.status = c.status;
        s.pollcount = c.errors;
        EXPECT_EQ(statusColour(s, s2), c.expected) << c.name;
    }
}

} // namespace
