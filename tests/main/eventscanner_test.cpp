/*
 * Telegrams are logged, scanned by an EventScanner, and the resulting event records are compared
 * with the expected ones byte for byte. The large test puts a whole table of telegrams into one
 * log and scans it in one run, so a row can depend on state that earlier rows left in the scanner.
 * Two smaller tests pin down the bytes of a stored event and the answers of HandleCanMessage.
 * Where the log is scanned, it is filled first; then scanAll() calls findstart() once and
 * scanone() until that stops answering Done. Block telegrams come back through the watch handler
 * into blocks.
 */
#include "apps/main/eventscanner.h"

#include "tests/main/scantest.h"

#include <QString>

#include <optional>
#include <vector>

using namespace scantest;

namespace {

// What one telegram of the log must become: an event with these fields, or none.
struct Expected {
    uint8_t type;
    // For plant telegrams the high byte is the zone and the low byte a station, so zone 3 and
    // station 7 give 0x0307. A 155 of kind 68 takes the low byte from its data instead, here 5.
    uint16_t address;
    uint32_t value1;
    uint32_t value2;
};

struct TelegramCase {
    const char* what;
    canmsg20 telegram;
    // Without a value the scanner must write nothing for the row, though the telegram may still
    // change what later rows give.
    std::optional<Expected> event;
};

constexpr uint8_t z = 3;

// The length is separate so that a telegram can hold more data bytes than it declares: the first
// 29 row holds {7, 9} with length 1, and the 9 must have no effect.
canmsg20 plant(uint8_t sender, uint8_t receiver, uint8_t command, const std::vector<uint8_t>& data,
               std::optional<uint8_t> length = std::nullopt) {
    return telegram(z, sender, receiver, command, data, length);
}

// Replaces all flags of its own copy. The faulty 150 has the same data as the row that gives event
// 2, so the flags alone make the difference.
canmsg20 faulty(canmsg20 t) {
    t.flags = canFlagNotEvaluated | canFlagLengthMismatch;
    return t;
}

// Every row of the command table in one log, in an order in which the zone states and the
// suppression table take part.
std::vector<TelegramCase> commandTable() {
    using E = Expected;
    // The order of the rows matters. A 71 gives an event only when the state changes: 0 at the
    // start gives none, 3 gives one, 3 again none, and 0 one more. The first 155 of kind 68 for
    // device 5 and bit 1 gives nothing, the second gives event 5, and the 8 with bit 1 from device
    // 5 after them is suppressed, while bit 2 or device 6 still gets through. Byte order differs
    // by command: {3, 4} of the 150 becomes 0x0304, but {1, 2} of the 140 becomes 0x0201.
    return {
        {"5 from the central control", plant(0, 7, 5, {9, 1}), E{3, 0x0307, 9, 0}},
        {"5 from a device", plant(2, 0, 5, {9}), std::nullopt},
        {"8", plant(4, 0, 8, {2, 7}), E{5, 0x0304, 2, 1}},
        {"10", plant(4, 0, 10, {0x12, 0x34, 0x56, 0x78}), E{0, 0x0304, 0x1234, 0x56}},
        {"16 to all", plant(0, 255, 16, {1, 2, 0xA1, 0xB2, 0xC3, 0xD4}),
         E{14, 0x0300, 0xA1B2C3D4, 0}},
        {"16 to one device", plant(0, 5, 16, {1, 2, 0xA1, 0xB2, 0xC3, 0xD4}), std::nullopt},
        {"16 from a device", plant(1, 255, 16, {1, 2, 0xA1, 0xB2, 0xC3, 0xD4}), std::nullopt},
        {"20 with bit 4", plant(6, 0, 20, {0x13}), E{8, 0x0306, 0x13, 0}},
        {"20 without bit 4", plant(6, 0, 20, {0xEF}), std::nullopt},
        {"29 of length 1 whatever D1 holds", plant(5, 0, 29, {7, 9}, 1), E{1, 0x0305, 7, 0}},
        {"29 with D1 = 0", plant(5, 0, 29, {8, 0}), E{1, 0x0305, 8, 0}},
        {"29 with D1 = 1", plant(5, 9, 29, {8, 1}), E{24, 0x0309, 0, 0}},
        {"29 with D1 = 2", plant(5, 0, 29, {8, 2, 1, 2, 3, 4}), E{25, 0x0305, 0x01020304, 0}},
        {"29 with D1 = 16", plant(5, 0, 29, {8, 16, 0, 0, 0x12, 0x67}), E{23, 0x0305, 0x1267, 0}},
        {"29 with D1 = 3", plant(5, 0, 29, {8, 3, 1, 2, 3, 4}), std::nullopt},
        {"50 of length 3", plant(0, 255, 50, {1, 2, 5}), E{7, 0x0300, 1, 261}},
        {"50 of length 2", plant(0, 255, 50, {1, 2}), E{7, 0x0300, 1, 0}},
        {"55 of 128 from the central control", plant(0, 255, 55, {128, 1, 2, 3, 4}),
         E{9, 0x0300, 128, 0x0102}},
        {"55 of 128 from a station", plant(3, 0, 55, {128, 1, 2, 3, 4}), E{9, 0x0303, 129, 0x0102}},
        {"55 of 48", plant(3, 0, 55, {48, 5, 6, 7, 8}), E{9, 0x0303, 48, 0x0506}},
        {"55 of 64", plant(3, 0, 55, {64, 5, 6, 7, 8}), E{9, 0x0303, 64, 0x0506}},
        {"55 of 80", plant(3, 0, 55, {80, 5, 6, 7, 8}), E{9, 0x0303, 80, 0x0506}},
        {"55 of 4", plant(3, 0, 55, {4, 5, 6, 7, 8}), E{9, 0x0303, 4, 0x0807}},
        {"55 of another kind", plant(3, 0, 55, {7, 5, 6, 7, 8}), E{9, 0x0303, 7, 0}},
        {"71 with state 0 first", plant(0, 255, 71, {0, 1}), std::nullopt},
        {"71 with state 3", plant(0, 255, 71, {3, 1}), E{11, 0x0300, 3, 0}},
        {"71 with state 3 again", plant(0, 255, 71, {3, 2}), std::nullopt},
        {"71 back to state 0", plant(0, 255, 71, {0}), E{11, 0x0300, 0, 0}},
        {"81", plant(8, 0, 81, {1, 2}), E{10, 0x0308, 0, 0}},
        {"140", plant(0, 6, 140, {1, 2, 0, 5, 0, 9}), E{26, 0x0306, 0x0201, 0x00050009}},
        {"150", plant(0, 255, 150, {3, 4, 0, 1, 0, 2}), E{2, 0x0300, 0x0304, 0x00010002}},
        {"151", plant(0, 255, 151, {9, 0, 0, 0x12, 0x67}), E{4, 0x0300, 0x1267, 0}},
        {"152", plant(0, 255, 152, {9}), E{6, 0x0300, 9, 0}},
        {"155 of 64", plant(4, 0, 155, {64, 3}), E{21, 0x0304, 3, 0}},
        {"155 of 65", plant(4, 0, 155, {65, 4}), E{21, 0x0304, 4, 0}},
        {"first 155 of 68 for a device and bit", plant(0, 255, 155, {68, 0x12, 5, 1, 0x34}),
         std::nullopt},
        {"second 155 of 68 for it", plant(0, 255, 155, {68, 0x12, 5, 1, 0x34}),
         E{5, 0x0305, 1, 0x1234}},
        {"8 of the device with the reported bit", plant(5, 0, 8, {1}), std::nullopt},
        {"8 of the device with another bit", plant(5, 0, 8, {2}), E{5, 0x0305, 2, 1}},
        {"155 of 68 with a second bit", plant(0, 255, 155, {68, 0, 5, 2, 0}), std::nullopt},
        {"8 of another device with that bit", plant(6, 0, 8, {1}), E{5, 0x0306, 1, 1}},
        {"155 of 97", plant(4, 0, 155, {97, 0, 0, 0x30, 0x39, 0x01, 0x02}),
         E{28, 0x0304, 0x3039, 0x0102}},
        {"155 of another kind", plant(4, 0, 155, {66, 1, 2}), std::nullopt},
        {"165 to all", plant(0, 255, 165, {0, 0, 0x12, 0x67}), E{18, 0x0300, 0x1267, 0}},
        {"165 to one device", plant(0, 7, 165, {0, 0, 0x12, 0x67}), std::nullopt},
        {"200 of a block", plant(0, 252, 200, {1, 5, 16, 97, 0, 20}), std::nullopt},
        {"202 of a block", plant(0, 255, 202, {1, 2, 3}), std::nullopt},
        {"206 of a block", plant(0, 252, 206, {1, 5, 0, 6}), std::nullopt},
        {"208 of a block", plant(252, 0, 208, {1, 5, 33}), std::nullopt},
        {"PC message confirm", pcMessage({0, 5, 0, 0, 0x12, 0x67, 0, 0, 0x01, 0xB0}),
         E{27, 0x0005, 0x1267, 0x01B0}},
        {"PC message device value", pcMessage({1, 4, 9, 0, 0, 1, 2}), E{29, 0x0409, 0x0102, 0}},
        {"PC message of another kind", pcMessage({2, 4, 9, 0, 0, 1, 2}), std::nullopt},
        {"PC message of another command", pcMessage({0, 5, 0, 0, 0x12, 0x67}, 150), std::nullopt},
        {"an unknown command", plant(0, 255, 99, {1, 2}), std::nullopt},
        {"a faulty 150", faulty(plant(0, 255, 150, {3, 4, 0, 1, 0, 2})), std::nullopt},
    };
}

class EventScanTest : public ScanTest {
  protected:
    // Scans the whole log as a new scanner does, until nothing new is there.
    void scanAll(EventScanner& scanner) {
        // A failed ASSERT returns from scanAll() alone; the calling test goes on.
        ASSERT_TRUE(scanner.findstart());
        // Any result but Done ends the loop, so the callers check the events to see that the scan
        // got through.
        while (scanner.scanone() == ZvResult::Done) {
        }
    }

    std::vector<canmsg20> blocks;
    // Captures this, so a scanner holding it must not outlive the fixture; the tests keep their
    // scanners local.
    BlockHandler watch = [this](const canmsg20& t) { blocks.push_back(t); };
};

} // namespace

TEST_F(EventScanTest, EveryRowOfTheCommandTable) {
    const std::vector<TelegramCase> cases = commandTable();
    std::vector<event20> expected;
    std::vector<canmsg20> stored;
    ZvDateTime time = at(14, 0, 1);
    uint8_t line = 0;
    for (const TelegramCase& c : cases) {
        // The gateway keeps the receiving line beside the offset; events name the offset alone.
        canmsg20 t = c.telegram;
        t.position = makeCanPosition(0, line++ % 16);
        // The expected event is built from what log() returns, not from t, because it carries the
        // time and offset of the telegram as stored.
        stored.push_back(log(t, time));
        if (c.event)
            expected.push_back(eventOf(stored.back(), c.event->type, c.event->address,
                                       c.event->value1, c.event->value2));
        time += oneSecond;
    }
    EventScanner scanner(link, watch);
    scanAll(scanner);

    const std::vector<event20> written = events();
    // Has to stop the test on a mismatch, since written[next] below is indexed by the number of
    // expected events.
    ASSERT_EQ(written.size(), expected.size());
    // The events are written in log order, so each expected one is matched to its telegram.
    size_t next = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (!cases[i].event)
            continue;
        EXPECT_TRUE(sameBytes(written[next], expected[next]))
            << cases[i].what << ": type " << int(written[next].type) << " address "
            << written[next].address << " values " << written[next].value1 << ", "
            << written[next].value2 << " source " << written[next].source;
        // Moves on only for rows with an event: i counts rows, next counts events.
        ++next;
    }
    EXPECT_EQ(scanner.eventswritten(), expected.size());

    // The four block telegrams went whole to the block transfer, position and time included.
    ASSERT_EQ(blocks.size(), 4u);
    // Walks blocks in log order beside the rows with a block command. A further block row in the
    // table needs the 4 above raised, as that check also bounds this index.
    size_t block = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (isBlockCommand(cases[i].telegram.command)) {
            EXPECT_TRUE(sameBytes(blocks[block++], stored[i])) << cases[i].what;
        }
    }
}

TEST_F(EventScanTest, AnEventIsStoredAsTheseBytes) {
    const canmsg20 stored = log(plant(0, 255, 150, {0x03, 0x04, 0x00, 0x01, 0x00, 0x02}), at(14));
    EventScanner scanner(link, watch);
    scanAll(scanner);

    event20 e{};
    e.time = stored.time;
    // The size is given because the text contains zero bytes, at which a plain C string would end.
    // Numbers are stored low byte first: address 0x0300 as 00 03, type 2, the check byte, value1
    // 0x0304 as 04 03 00 00, value2 0x00010002 as 02 00 01 00, then four zero bytes.
    QByteArray expected("\x00\x03\x02\x00\x04\x03\x00\x00\x02\x00\x01\x00\x00\x00\x00\x00", 16);
    // The XOR of the other bytes before the time, with the zeros mostly left out; here it comes to
    // 0x05. The time takes no part.
    expected[3] = char(0x00 ^ 0x03 ^ 0x02 ^ 0x04 ^ 0x03 ^ 0x02 ^ 0x01);
    expected += QByteArray(reinterpret_cast<const char*>(&e.time), sizeof e.time);
    EXPECT_EQ(fileContent(eventPath(at(14))), expected);
}

// What HandleCanMessage answers decides whether a command is looked at again.
TEST_F(EventScanTest, CommandsOfTheTableStayListedWhateverTheirConditions) {
    struct Case {
        canmsg20 telegram;
        bool listed;
    };
    // Each listed row stays true even where it leads to no event: a 5 from device 2 is listed,
    // though the table above expects nothing from it.
    const Case cases[] = {
        {plant(2, 0, 5, {1}), true},     {plant(0, 5, 16, {1}), true},
        {plant(0, 5, 165, {1}), true},   {plant(1, 0, 29, {1, 77}), true},
        {plant(1, 0, 155, {99}), true},  {plant(0, 252, 200, {1}), true},
        {plant(0, 255, 202, {1}), true}, {plant(0, 252, 206, {1}), true},
        {plant(0, 252, 208, {1}), true}, {plant(0, 255, 99, {1}), false},
        {plant(0, 255, 2, {1}), false},  {plant(0, 255, 73, {1}), false},
        {plant(0, 255, 63, {1}), false},
    };
    EventScanner scanner(link, watch);
    for (const Case& c : cases)
        EXPECT_EQ(scanner.HandleCanMessage(c.telegram), c.listed) << int(c.telegram.command);
}
