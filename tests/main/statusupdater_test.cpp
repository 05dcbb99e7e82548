/*
 * Feeds telegrams to the status updater and compares the device records it leaves in the status
 * files, byte for byte, with expected ones. A telegram is built, given a time and handed to
 * UpdateDeviceStatus; the result is read back from the zvstatus and zvstatus2 files, the fixture's
 * zone markers, the hooks or the send file. The tables cover one telegram per row, while later
 * tests send several through one updater, because polls, named entries, markers and zone stops
 * depend on what came before. Version requests need a telegram time close to the current clock, so
 * those tests do not use the fixed time. The last test runs the same work through the device
 * scanner, from the log to the files.
 */
#include "apps/main/devicescanner.h"
#include "apps/main/statusupdater.h"

#include "shared/link/sendfilename.h"
#include "shared/model/deviceid.h"
#include "tests/main/statustest.h"

#include <functional>
#include <vector>

using namespace scantest;

namespace {

using Change = std::function<void(zvstatus&, zvstatus2&)>;

// One row of the write table. The change is applied to empty records, so it lists only the fields
// that differ from zero after the telegram.
struct StatusCase {
    const char* what;
    canmsg20 telegram;
    uint16_t device; // whose records the telegram changes
    Change change;   // how, apart from the written marker
};

// Occupies the top byte of an entry alone, so it can be combined with the 24 bits below it.
constexpr uint32_t gone = 0xFF000000;

// Expected effect of a report that marks the whole error list. The OR keeps the lower three bytes
// of an entry; on an empty record each entry simply becomes 0xFF000000.
void markAll(zvstatus& s) {
    for (uint32_t& entry : s.errors)
        entry |= gone;
}

// Gives the tests an updater over the fixture's own files, queue and markers. Zones 2 and 4 have
// ports in its settings and zone 5 has none, which is why the tests of refused writes use zone 5.
class StatusTest : public ServerTest {
  protected:
    // The updater works on the fixture's marker array, so a test can read markers after a
    // telegram, and a second updater in the same test finds what the first one left there.
    StatusUpdater updater(StatusHooks hooks = {}) {
        return StatusUpdater(dir.dataDir(), link.sendqueue(), settings, markers, std::move(hooks));
    }
    // Compares whole records, so a field that was changed without being expected fails the test
    // just as a missing change does.
    void expectOnFile(uint16_t id, const zvstatus& s, const zvstatus2& s2, const char* what) {
        EXPECT_TRUE(sameBytes(status(id), s)) << what;
        EXPECT_TRUE(sameBytes(status2(id), s2)) << what;
    }
    // A send file as the gateway makes one, for the version requests.
    QString makeSendFile() {
        // The name is built from the current clock, so a request is found in this file only if it
        // is sent at about the same time. It starts empty, so what it holds later is exactly what
        // was sent.
        return dir.writeFile("Data/CAN-Data/" + sendFileName(clockNow(), 0), QByteArray());
    }

    properties settings = portsOfZones2And4();
    ZoneMarkers markers{};
};

// Gives the telegram a fixed time, which the rows for commands 10 and 29 expect again in
// errortimes.
canmsg20 at14(canmsg20 t) {
    t.time = at(14);
    return t;
}

} // namespace

// Each row starts from empty records and must end with exactly its listed changes plus the written
// marker. The device id holds the zone in the high byte and the address in the low byte: zone 2
// and address 3 give 0x0203. For telegrams of the central control, address 0, the record belongs
// to the receiver or to a device named in the data.
TEST_F(StatusTest, EachStatusTelegramWritesItsDevicesRecords) {
    const std::vector<StatusCase> cases = {
        {"2 of length 5 with D4 = 0", telegram(2, 3, 0, 2, {0x41, 1, 2, 4, 0}), 0x0203,
         [](zvstatus& s, zvstatus2&) {
             // Long form: D0 goes to status, D1 and D2 form the status word with the high byte
             // first (1, 2 give 0x0102), D3 goes to status2 and D4 to detail. A D4 of 0 also marks
             // the whole error list.
             s.status = 0x41;
             s.status2 = 4;
             s.detail = 0;
             markAll(s);
             s.statusword = 0x0102;
         }},
        {"2 of length 6 with D4 = 5", telegram(2, 3, 0, 2, {0x01, 1, 2, 4, 5, 9}), 0x0203,
         [](zvstatus& s, zvstatus2&) {
             // With D4 = 5 the detail is 5 and the error list stays as it was. D5 = 9 must not
             // turn up in any field.
             s.status = 0x01;
             s.status2 = 4;
             s.detail = 5;
             s.statusword = 0x0102;
         }},
        {"73 of length 4 with D0 bit 6", telegram(2, 3, 0, 73, {0x40, 0, 7, 1}), 0x0203,
         [](zvstatus& s, zvstatus2&) {
             // Short form: there is no D4, so detail becomes 255 and bit 6 of D0 takes over its
             // part. The bit is set in 0x40, so no entry is marked. The word comes from D1 and D2
             // (0, 7 give 7) and status2 from D3.
             s.status = 0x40;
             s.status2 = 1;
             s.detail = 255;
             s.statusword = 7;
         }},
        {"2 of length 4 without D0 bit 6", telegram(2, 3, 0, 2, {0x01, 0, 7, 1}), 0x0203,
         [](zvstatus& s, zvstatus2&) {
             // 0x01 has bit 6 clear, so the short form marks the list as D4 = 0 does in the long
             // one.
             s.status = 0x01;
             s.status2 = 1;
             s.detail = 255;
             markAll(s);
             s.statusword = 7;
         }},
        {"2 of length 4 from a diverter", telegram(2, 0x83, 0, 2, {0x01, 0, 7, 1}), 0x0283,
         [](zvstatus& s, zvstatus2&) {
             // The same data as in the row before, but from address 0x83: detail keeps its 0 and
             // the list is not marked, although bit 6 is clear.
             s.status = 0x01;
             s.status2 = 1;
             s.statusword = 7;
         }},
        {"3", telegram(2, 3, 0, 3, {7}), 0x0203,
         [](zvstatus& s, zvstatus2&) { s.entries[1].value = 7; }},
        {"5 of the central control", telegram(2, 0, 3, 5, {4}), 0x0203,
         [](zvstatus&, zvstatus2& s2) { s2.cmd5mark = 1; }},
        {"8 to the central control with 3 bytes", telegram(2, 3, 0, 8, {2, 0, 9}), 0x0203,
         [](zvstatus& s, zvstatus2&) {
             // D0 is the marker and D2 the extra information; D1 is passed over.
             s.marker = 2;
             s.markerinfo = 9;
         }},
        {"8 with D0 = 0", telegram(2, 3, 0, 8, {0, 5}), 0x0203, [](zvstatus&, zvstatus2&) {}},
        {"10 naming entry 254", telegram(2, 3, 0, 10, {1, 2, 3, 254, 5}), 0x0203,
         [](zvstatus& s, zvstatus2&) {
             // Address 254 has no entry of its own number and uses index 31. The value is put
             // together as D4, D2, D0, D1 from the top byte down: 5, 3, 1, 2 give 0x05030102.
             s.errors[31] = 0x05030102;
             s.errortimes[31] = at(14);
         }},
        {"10 naming entry 7", telegram(2, 3, 0, 10, {1, 2, 3, 7, 5}), 0x0203,
         [](zvstatus& s, zvstatus2&) {
             // A small number is used as the index unchanged; the value is built as for 254.
             s.errors[7] = 0x05030102;
             s.errortimes[7] = at(14);
         }},
        {"20 of the central control with bit 4", telegram(2, 0, 3, 20, {0x10}), 0x0203,
         [](zvstatus&, zvstatus2& s2) {
             // Bit 4 of D0 sets sendplace whoever sends the command, while cmd20mark depends on
             // the central control being the sender. The two rows that follow take these
             // conditions apart.
             s2.sendplace = 1;
             s2.cmd20mark = 1;
         }},
        {"20 of the central control without bit 4", telegram(2, 0, 3, 20, {0x01}), 0x0203,
         [](zvstatus&, zvstatus2& s2) { s2.cmd20mark = 1; }},
        {"20 of a station with bit 4", telegram(2, 3, 0, 20, {0x10}), 0x0203,
         [](zvstatus&, zvstatus2& s2) { s2.sendplace = 1; }},
        {"29 of length 1 naming entry 254", telegram(2, 3, 0, 29, {254, 5}, 1), 0x0203,
         [](zvstatus& s, zvstatus2&) {
             // The last argument sets the length to 1, so the 5 in D1 lies beyond the data and
             // does not keep the entry from being marked.
             s.errors[31] = gone;
             s.errortimes[31] = at(14);
         }},
        {"50", telegram(2, 0, 255, 50, {1, 2, 3}), 0x02FE,
         [](zvstatus& s, zvstatus2& s2) {
             // This goes to the record of the zone head, address 254, not to that of the sender.
             // D0 = 1 is the status, D1 = 2 the zone detail and D2 = 3 status2, so D1 and D2 must
             // not be swapped.
             s.status = 1;
             s.status2 = 3;
             s.zonedetail = 2;
             s2.airstate = 1;
         }},
        {"55 while the customer module is off", telegram(2, 3, 0, 55, {160, 0, 1, 0, 1}), 0x0203,
         [](zvstatus&, zvstatus2&) {}},
        {"70 of 4 of length 4 to the PC", telegram(2, 3, 252, 70, {4, 1, 2, 3, 4}, 4), 0x0203,
         [](zvstatus&, zvstatus2& s2) { s2.version = 0x01020324; }},
        {"70 of 4 of length 5 to the central control", telegram(2, 3, 0, 70, {4, 1, 2, 3, 4}),
         0x0203, [](zvstatus&, zvstatus2& s2) { s2.version = 0x01020304; }},
        {"70 of 4 in the long form", telegram(2, 3, 252, 70, {4, 1, 2, 3, 4, 5, 6}), 0x0203,
         [](zvstatus&, zvstatus2& s2) {
             // In the long form the low three bytes of the version are D4 to D6 (4, 5, 6) under a
             // top byte of 0x46, and D1 to D6 are also kept unchanged in reply70d4.
             s2.version = 0x46040506;
             const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
             std::memcpy(s2.reply70d4, bytes, 6);
         }},
        {"70 of 4 to another device", telegram(2, 3, 5, 70, {4, 1, 2, 3, 4}), 0x0203,
         [](zvstatus&, zvstatus2&) {}},
        {"70 of 12", telegram(2, 3, 0, 70, {12, 1, 2, 3, 4, 5, 6}), 0x0203,
         [](zvstatus&, zvstatus2& s2) {
             // Kinds 12, 14 and 15 each keep D1 to D6 in a field of their own and leave version at
             // 0, so they do not count as an answer to the version request.
             const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
             std::memcpy(s2.reply70d12, bytes, 6);
         }},
        {"70 of 14", telegram(2, 3, 0, 70, {14, 1, 2, 3, 4, 5, 6}), 0x0203,
         [](zvstatus&, zvstatus2& s2) {
             const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
             std::memcpy(s2.reply70d14, bytes, 6);
         }},
        {"70 of 15", telegram(2, 3, 0, 70, {15, 1, 2, 3, 4, 5, 6}), 0x0203,
         [](zvstatus&, zvstatus2& s2) {
             const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
             std::memcpy(s2.reply70d15, bytes, 6);
         }},
        {"152", telegram(2, 3, 0, 152, {0xAB}), 0x0203,
         [](zvstatus& s, zvstatus2&) { s.statusword = 0xAB; }},
        {"155 parameter 1", telegram(2, 3, 0, 155, {0, 1, 0x34, 0x12}), 0x0203,
         [](zvstatus& s, zvstatus2&) { s.entries[1].value = 0x1234; }},
        {"155 parameter 17 on", telegram(2, 3, 0, 155, {0, 17, 1}), 0x0203,
         [](zvstatus& s, zvstatus2&) { s.entries[15].value = 0x0002; }},
        {"155 parameter 33", telegram(2, 3, 0, 155, {0, 33, 1, 2}), 0x0203,
         [](zvstatus& s, zvstatus2&) { s.entries[4].value = 0x0201; }},
        {"155 parameter 49", telegram(2, 3, 0, 155, {0, 49, 1, 2}), 0x0203,
         [](zvstatus& s, zvstatus2&) { s.entries[13].value = 0x0201; }},
        {"155 parameter 64", telegram(2, 3, 0, 155, {0, 64, 7, 9, 1, 2}), 0x0203,
         [](zvstatus& s, zvstatus2&) {
             // D2 = 7 is the value and D3 = 9 is skipped. The second value has its high byte first
             // (1, 2 give 0x0102), unlike parameters 1, 33, 49 and 80, where the low byte comes
             // first and 1, 2 give 0x0201.
             s.entries[14].value = 7;
             s.entries[14].second = 0x0102;
         }},
        {"155 parameter 80", telegram(2, 3, 0, 155, {0, 80, 1, 2}), 0x02FE,
         [](zvstatus& s, zvstatus2&) { s.entries[0].value = 0x0201; }},
        {"155 parameter 5", telegram(2, 3, 0, 155, {0, 5, 1, 2}), 0x0203,
         [](zvstatus&, zvstatus2&) {}},
        {"155 of 56", telegram(2, 3, 0, 155, {56, 0x80, 0x01}), 0x0203,
         [](zvstatus& s, zvstatus2&) {
             // D1 = 0x80 and D2 = 0x01 read as one word, high byte first, give 0x8001, so bits 0
             // and 15 are set. Entries with a set bit become 0x01000000, the others of the first
             // sixteen 0xFFFFFFFF, and those from 16 on keep their value.
             for (int i = 0; i < 16; ++i)
                 s.errors[i] = (i == 0 || i == 15) ? 0x01000000 : 0xFFFFFFFF;
         }},
        {"155 of 67", telegram(2, 3, 0, 155, {67, 1, 2}), 0x0203,
         [](zvstatus& s, zvstatus2&) {
             // D1 = 1 is the detail and D2 = 2 the summary, the reverse of the order in which the
             // fields are set here.
             s.zonesummary = 2;
             s.zonedetail = 1;
         }},
        {"155 of 68", telegram(2, 0, 255, 155, {68, 0x10, 5, 0x03, 7}), 0x0205,
         [](zvstatus& s, zvstatus2& s2) {
             // D2 = 5 names the device, hence the record 0x0205. D3 = 0x03 is the marker and also
             // a bit mask: bits 0 and 1 put D4 = 7 into switch values 0 and 1. Bit 4 of D1 lets
             // activeswitch be set.
             s.marker = 3;
             s2.switchvalues[0] = 7;
             s2.switchvalues[1] = 7;
             s2.activeswitch = 2;
         }},
        {"155 of 68 without D1 bit 4", telegram(2, 0, 255, 155, {68, 0x00, 5, 0x04, 7}), 0x0205,
         [](zvstatus& s, zvstatus2& s2) {
             // D3 = 0x04 has only bit 2 set, so switch value 2 alone takes the 7. Without bit 4 in
             // D1, activeswitch stays 0.
             s.marker = 4;
             s2.switchvalues[2] = 7;
         }},
        {"155 of 97", telegram(2, 3, 0, 155, {97, 1, 2}), 0x0203, [](zvstatus&, zvstatus2&) {}},
    };
    // The rows share the files and the marker array. Both records of the row's device are
    // therefore emptied first; markers keep their value from row to row, which may change another
    // device's record but not the one compared.
    for (const StatusCase& c : cases) {
        putRecord(emptyRecord<zvstatus>(c.device));
        putRecord(emptyRecord<zvstatus2>(c.device));
        // A new updater per row keeps what an earlier telegram left in the updater from reaching
        // this one.
        StatusUpdater u = updater();
        EXPECT_TRUE(u.UpdateDeviceStatus(at14(c.telegram))) << c.what;
        zvstatus s = emptyRecord<zvstatus>(c.device);
        zvstatus2 s2 = emptyRecord<zvstatus2>(c.device);
        c.change(s, s2);
        // Set for each row, even one whose change is empty or touches only the second record. This
        // tells a telegram that was accepted without effect from one whose write was refused, as
        // in the next test.
        s.written = 1;
        expectOnFile(c.device, s, s2, c.what);
    }
}

// The records must stay empty down to the written marker. Reasons for a refusal here are a zone
// without a port, the wrong sender or receiver, an entry number such as 40 that fits no entry, and
// a command the updater does not handle.
TEST_F(StatusTest, TelegramsThatForbidTheWriteLeaveTheRecordsAlone) {
    struct Case {
        const char* what;
        canmsg20 telegram;
        uint16_t device;
        // Expected return value. It says whether the command belongs to the updater, not whether
        // something was written: a refused command 2 still returns true, command 99 false.
        bool listed;
    };
    const Case cases[] = {
        {"2 of a zone without a port", telegram(5, 3, 0, 2, {0x41, 1, 2, 4, 0}), 0x0503, true},
        {"71 of a zone without a port", telegram(5, 0, 255, 71, {5, 3, 1}), 0x05FE, true},
        {"8 to another receiver", telegram(2, 3, 4, 8, {2}), 0x0203, true},
        {"10 of the central control", telegram(2, 0, 3, 10, {1, 2, 3, 4, 5}), 0x0200, true},
        {"10 naming entry 40", telegram(2, 3, 0, 10, {1, 2, 3, 40, 5}), 0x0203, true},
        {"29 with D1 = 1", telegram(2, 3, 0, 29, {4, 1}), 0x0203, true},
        {"29 naming entry 40", telegram(2, 3, 0, 29, {40, 0}), 0x0203, true},
        {"an unknown command", telegram(2, 3, 0, 99, {4, 1}), 0x0203, false},
        {"a display command", telegram(2, 3, 0, 63, {4, 1}), 0x0203, false},
    };
    for (const Case& c : cases) {
        StatusUpdater u = updater();
        EXPECT_EQ(u.UpdateDeviceStatus(at14(c.telegram)), c.listed) << c.what;
        expectOnFile(c.device, emptyRecord<zvstatus>(c.device), emptyRecord<zvstatus2>(c.device),
                     c.what);
    }
}

// An empty command 2 or 73 from the central control is a poll and counts in the record of the
// receiver; the device's own report sets the count back to 0.
TEST_F(StatusTest, PollsOfTheCentralControlAreCountedUntilTheDeviceReports) {
    StatusUpdater u = updater();
    for (int i = 0; i < 3; ++i)
        u.UpdateDeviceStatus(at14(telegram(2, 0, 3, 2, {})));
    EXPECT_EQ(status(0x0203).pollcount, 3);
    u.UpdateDeviceStatus(at14(telegram(2, 3, 0, 2, {0, 0, 0, 0, 1})));
    EXPECT_EQ(status(0x0203).pollcount, 0);

    // At 255 a further poll must leave the count alone; wrapping to 0 would look like a device
    // that has just reported.
    zvstatus many = emptyRecord<zvstatus>(0x0204);
    many.pollcount = 255;
    putRecord(many);
    u.UpdateDeviceStatus(at14(telegram(2, 0, 4, 73, {})));
    EXPECT_EQ(status(0x0204).pollcount, 255);
}

// The entry is named in one telegram and marked by a later one, so both must go through the same
// updater. The naming is addressed to device 3 but holds for device 6 as well.
TEST_F(StatusTest, TheCentralControlNamesTheEntryThatADevicesCommand5Marks) {
    StatusUpdater u = updater();
    u.UpdateDeviceStatus(at14(telegram(2, 0, 3, 5, {40})));
    u.UpdateDeviceStatus(at14(telegram(2, 6, 0, 5, {0x08})));
    // The 40 ends at index 31 here, whereas commands 10 and 29 refuse the same number. Nothing
    // else in the record may change.
    zvstatus expected = emptyRecord<zvstatus>(0x0206);
    expected.written = 1;
    expected.errors[31] = gone;
    EXPECT_TRUE(sameBytes(status(0x0206), expected));

    // A new naming replaces the old one: device 7 now gets entry 4 marked and entry 31 stays 0.
    // Device 8 sends 0x07, whose bit 3 is clear, so its record is written without a mark.
    u.UpdateDeviceStatus(at14(telegram(2, 0, 3, 5, {4})));
    u.UpdateDeviceStatus(at14(telegram(2, 7, 0, 5, {0x08})));
    u.UpdateDeviceStatus(at14(telegram(2, 8, 0, 5, {0x07})));
    EXPECT_EQ(status(0x0207).errors[4], gone);
    EXPECT_EQ(status(0x0207).errors[31], 0u);
    EXPECT_EQ(status(0x0208).written, 1);
    EXPECT_EQ(status(0x0208).errors[4], 0u) << "D0 without bit 3 marks nothing";
}

TEST_F(StatusTest, AParameterFlagClearedAlsoClearsTheByteAfterTheFlags) {
    zvstatus s = emptyRecord<zvstatus>(0x0203);
    // Parameter 17 is bit 1 of the low byte. Clearing it turns 0x07 into 0x05 and drops the 0xAB
    // above it, giving 0x0005. Parameter 23 is bit 7, so setting it afterwards gives 0x0085.
    s.entries[15].value = 0xAB07;
    putRecord(s);
    StatusUpdater u = updater();
    u.UpdateDeviceStatus(at14(telegram(2, 3, 0, 155, {0, 17, 0})));
    EXPECT_EQ(status(0x0203).entries[15].value, 0x0005);
    u.UpdateDeviceStatus(at14(telegram(2, 3, 0, 155, {0, 23, 1})));
    EXPECT_EQ(status(0x0203).entries[15].value, 0x0085);
}

// A zone has one marker holder at a time, whose address is kept in markers under the zone number.
// Naming another device must clear the field in the old holder's record before the array forgets
// who that was. Command 8 names its sender, while 155 of 68 names the device in D2.
TEST_F(StatusTest, TheZoneMarkerMovesToTheDeviceLastNamed) {
    StatusUpdater u = updater();
    u.UpdateDeviceStatus(at14(telegram(2, 3, 0, 8, {2})));
    EXPECT_EQ(status(0x0203).marker, 2);
    EXPECT_EQ(markers[2], 3);
    u.UpdateDeviceStatus(at14(telegram(2, 4, 0, 8, {1})));
    EXPECT_EQ(status(0x0203).marker, 0);
    EXPECT_EQ(status(0x0204).marker, 1);
    u.UpdateDeviceStatus(at14(telegram(2, 0, 255, 155, {68, 0, 9, 4, 0})));
    EXPECT_EQ(status(0x0204).marker, 0);
    EXPECT_EQ(status(0x0209).marker, 4);
    EXPECT_EQ(markers[2], 9);
}

// The marker is cleared in its old holder even in a zone whose records the scanner does not
// write otherwise.
TEST_F(StatusTest, TheMarkerOfAZoneWithoutAPortIsStillCleared) {
    zvstatus holder = emptyRecord<zvstatus>(0x0503);
    holder.marker = 2;
    putRecord(holder);
    StatusUpdater u = updater();
    // The holder names itself again, which must not clear its own marker.
    u.UpdateDeviceStatus(at14(telegram(5, 3, 0, 8, {2})));
    EXPECT_EQ(status(0x0503).marker, 2);
    u.UpdateDeviceStatus(at14(telegram(5, 4, 0, 8, {2})));
    EXPECT_EQ(status(0x0503).marker, 0);
    EXPECT_EQ(status(0x0504).marker, 0) << "the new holder itself is not written";
}

// Zone 4 is first filled with marks, switch values and a marker, then stopped by command 71, whose
// D0 is the state, D1 the summary and D2 the second state. The ASSERT lines prove that there is
// something to clear; without them the zeros checked later would show nothing.
TEST_F(StatusTest, AZoneStoppingClearsItsDevicesAndASummaryChangeArmsTheMails) {
    std::vector<int> mails;
    StatusUpdater u = updater(
        {.TriggerErrorMail = [&](int kind) { mails.push_back(kind); }, .RecordSampleBottle = {}});
    u.UpdateDeviceStatus(at14(telegram(4, 0, 7, 5, {1})));
    u.UpdateDeviceStatus(at14(telegram(4, 0, 7, 20, {0x10})));
    u.UpdateDeviceStatus(at14(telegram(4, 0, 255, 155, {68, 0x10, 5, 0x03, 7})));
    u.UpdateDeviceStatus(at14(telegram(4, 0, 255, 155, {68, 0x10, 254, 0x01, 6})));
    ASSERT_EQ(status2(0x0407).cmd5mark, 1);
    ASSERT_EQ(status2(0x0405).activeswitch, 2);
    ASSERT_EQ(status2(0x04FE).switchvalues[0], 6);
    ASSERT_EQ(markers[4], 254);
    // Takes the marker from the zone head to device 5, so that its return to 254 at the stop can
    // be seen.
    u.UpdateDeviceStatus(at14(telegram(4, 5, 0, 8, {1})));
    ASSERT_EQ(markers[4], 5);

    // State 3 is the starting point for the stop. The summary stays at 0, so no mail is due.
    u.UpdateDeviceStatus(at14(telegram(4, 0, 255, 71, {3, 0, 0})));
    EXPECT_EQ(status(0x04FE).zonestate, 3);
    EXPECT_TRUE(mails.empty());

    u.UpdateDeviceStatus(at14(telegram(4, 0, 255, 71, {5, 3, 9})));
    // The whole head record is compared, so switch value 6 from the setup must be gone too. Its
    // marker field stays 0 although markers names 254 afterwards.
    zvstatus head = emptyRecord<zvstatus>(0x04FE);
    head.written = 1;
    head.zonestate = 5;
    head.zonesummary = 3;
    zvstatus2 head2 = emptyRecord<zvstatus2>(0x04FE);
    head2.zonestate2 = 9;
    expectOnFile(0x04FE, head, head2, "zone head after the stop");
    for (const uint16_t id : {0x0405, 0x0407}) {
        zvstatus2 cleared = status2(id);
        EXPECT_EQ(cleared.cmd5mark, 0) << id;
        EXPECT_EQ(cleared.cmd20mark, 0) << id;
        EXPECT_EQ(cleared.activeswitch, 0) << id;
        for (const uint8_t v : cleared.switchvalues)
            EXPECT_EQ(v, 0) << id;
    }
    EXPECT_EQ(status2(0x0407).sendplace, 1) << "byte 5 is kept";
    EXPECT_EQ(status(0x0405).marker, 0) << "the marker moved to the zone head";
    EXPECT_EQ(markers[4], 254);
    // The summary went from 0 to 3, which asks for kinds 1 and 2; the later change from 3 to 2
    // asks for kind 2 alone.
    EXPECT_EQ(mails, (std::vector<int>{1, 2}));

    // The same state and summary again: nothing written, no mail.
    zvstatus unwritten = status(0x04FE);
    // The written marker is taken back on file, so a needless second write would show as 1.
    unwritten.written = 0;
    putRecord(unwritten);
    u.UpdateDeviceStatus(at14(telegram(4, 0, 255, 71, {5, 3, 9})));
    EXPECT_EQ(status(0x04FE).written, 0);
    EXPECT_EQ(mails.size(), 2u);

    // Only the summary differs, and that is enough for a write and a mail without a change of
    // state.
    u.UpdateDeviceStatus(at14(telegram(4, 0, 255, 71, {5, 2, 9})));
    EXPECT_EQ(status(0x04FE).zonesummary, 2);
    EXPECT_EQ(mails, (std::vector<int>{1, 2, 2}));

    // From the quiet state 9 to 5 nothing is cleared.
    u.UpdateDeviceStatus(at14(telegram(4, 0, 7, 5, {1})));
    // The mark set just before has to outlast both changes, into state 9 and back to 5. What
    // clears is thus the way into state 5, not the state itself.
    u.UpdateDeviceStatus(at14(telegram(4, 0, 255, 71, {9, 2, 9})));
    u.UpdateDeviceStatus(at14(telegram(4, 0, 255, 71, {5, 2, 9})));
    EXPECT_EQ(status2(0x0407).cmd5mark, 1);
    EXPECT_EQ(status(0x04FE).zonestate, 5);
}

// A bottle is passed on only with the customer module on, D0 = 160 and D4 = 1. Its number is D1
// and D2, high byte first: 0x12, 0x34 give 0x1234.
TEST_F(StatusTest, SampleTelegramsGoToTheCustomerModuleWhenItIsOn) {
    struct Bottle {
        uint16_t id;
        uint16_t number;
        ZvDateTime time;
        bool operator==(const Bottle&) const = default;
    };
    std::vector<Bottle> bottles;
    const StatusHooks hooks{
        .TriggerErrorMail = {},
        .RecordSampleBottle = [&](uint16_t id, uint16_t number, ZvDateTime time) {
            bottles.push_back({id, number, time});
        }};
    {
        // Sends the same telegram that is accepted below. Were it passed on here as well, the list
        // would hold two equal bottles and the comparison would fail.
        StatusUpdater off = updater(hooks);
        off.UpdateDeviceStatus(at14(telegram(2, 3, 0, 55, {160, 0x12, 0x34, 0, 1})));
    }
    settings.modul[0] = true;
    StatusUpdater on = updater(hooks);
    on.UpdateDeviceStatus(at14(telegram(2, 3, 0, 55, {160, 0x12, 0x34, 0, 1})));
    // These two differ from the accepted telegram in one condition each, D4 = 0 and D0 = 128.
    // Their own numbers would show which one got through.
    on.UpdateDeviceStatus(at14(telegram(2, 3, 0, 55, {160, 0x12, 0x35, 0, 0})));
    on.UpdateDeviceStatus(at14(telegram(2, 3, 0, 55, {128, 0x12, 0x36, 0, 1})));
    EXPECT_EQ(bottles, (std::vector<Bottle>{{0x0203, 0x1234, at(14)}}));
}

// A record whose stored id does not match its place in the file must not be overwritten, and
// neither the second record nor a version request may follow from the telegram.
TEST_F(StatusTest, ADeviceWhoseRecordDoesNotReadIsLeftAlone) {
    zvstatus foreign = emptyRecord<zvstatus>(0x0203);
    putRecord(foreign);
    {
        QFile file(statusFilePath(dir.dataDir()));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Overwrites only the first two bytes of the record, which relies on id being the first
        // member of zvstatus.
        ASSERT_TRUE(file.seek(0x0203 * qint64{sizeof(zvstatus)}));
        const uint16_t otherId = 0x0999;
        file.write(reinterpret_cast<const char*>(&otherId), sizeof otherId);
    }
    const QString sendFile = makeSendFile();
    StatusUpdater u = updater();
    canmsg20 t = telegram(2, 3, 0, 2, {0x41, 1, 2, 4, 0});
    // A current time makes the telegram recent enough for a version request, so the empty send
    // file is due to the unreadable record and not to age.
    t.time = clockNow();
    EXPECT_TRUE(u.UpdateDeviceStatus(t));
    EXPECT_EQ(status(0x0203).id, 0x0999);
    EXPECT_EQ(status(0x0203).status, 0);
    EXPECT_TRUE(sameBytes(status2(0x0203), emptyRecord<zvstatus2>(0x0203)));
    EXPECT_TRUE(fileContent(sendFile).isEmpty()) << "no version request either";
    EXPECT_EQ(u.versioncounter(), 0u);

    // A poll of the central control names that device: its record is not written either.
    EXPECT_TRUE(u.UpdateDeviceStatus(at14(telegram(2, 0, 3, 2, {}))));
    EXPECT_EQ(status(0x0203).id, 0x0999);
    EXPECT_EQ(status(0x0203).pollcount, 0);
    EXPECT_EQ(status(0x0200).written, 0);
}

// The request goes from the PC, address 252 (0xFC), to the device that sent the telegram, as
// command 70 (0x46) with D0 = 4.
TEST_F(StatusTest, TheVersionRequestIsThisTelegramInTheSendFile) {
    const QString sendFile = makeSendFile();
    StatusUpdater u = updater();
    canmsg20 t = telegram(2, 3, 0, 2, {0, 0, 0, 0, 1});
    t.time = clockNow() - 0.5 * oneSecond;
    u.UpdateDeviceStatus(t);

    // The explicit length of 32 is needed because the record contains zero bytes, at which a plain
    // C string would end.
    const QByteArray expected("\x00\x00\x00\x00"             // own offset
                              "\x02\xFC\x03\x46\x03\x05"     // zone, PC, device, 70, length, kind
                              "\x00\x00\x00\x00"             // trailer, flags
                              "\x04\x01\x00\x00\x00\x00\x00" // D0 = 4, D1 = 1, ...
                              "\x00\x00\x00"
                              "\x00\x00\x00\x00\x00\x00\x00\x00", // time 0
                              32);
    EXPECT_EQ(fileContent(sendFile), expected);
    EXPECT_EQ(u.versioncounter(), 1u);
}

// A request needs a sender from a device address up to 247, a telegram younger than a limit
// between 0.5 and 0.9 seconds, and a version of 0 on file.
TEST_F(StatusTest, OnlyRecentTelegramsOfDevicesWithoutVersionAskForIt) {
    struct Case {
        const char* what;
        uint8_t sender;
        ZvDateTime age;
        uint32_t version;
        bool asks;
    };
    const Case cases[] = {
        {"a device, half a second ago", 3, 0.5 * oneSecond, 0, true},
        {"the last device address", 247, 0.5 * oneSecond, 0, true},
        {"a device, 0.9 seconds ago", 3, 0.9 * oneSecond, 0, false},
        {"the central control", 0, 0.5 * oneSecond, 0, false},
        {"address 248", 248, 0.5 * oneSecond, 0, false},
        {"a device whose version is known", 3, 0.5 * oneSecond, 0x01020304, false},
    };
    const QString sendFile = makeSendFile();
    // The send file is not emptied between rows, so the requests are counted over the whole table.
    qsizetype sent = 0;
    for (const Case& c : cases) {
        zvstatus2 s2 = emptyRecord<zvstatus2>(makeDeviceId(2, c.sender));
        s2.version = c.version;
        putRecord(s2);
        StatusUpdater u = updater();
        canmsg20 t = telegram(2, c.sender, 0, 3, {1});
        t.time = clockNow() - c.age;
        u.UpdateDeviceStatus(t);
        const std::vector<canmsg20> requests = recordsIn<canmsg20>(fileContent(sendFile));
        ASSERT_EQ(static_cast<qsizetype>(requests.size()), sent + (c.asks ? 1 : 0)) << c.what;
        if (c.asks) {
            EXPECT_EQ(requests.back().receiver, c.sender) << c.what;
            ++sent;
        }
        // The counter goes up for a record without a version even when age or address then
        // prevents the request, so it is not the number of requests sent.
        EXPECT_EQ(u.versioncounter(), c.version == 0 ? 1u : 0u) << c.what;
    }
}

// A request that finds no send file is not kept for later: the device's next telegram asks again,
// and the queue stays free for the telegrams of other parts of the program.
TEST_F(StatusTest, AVersionRequestThatCannotBeSentIsNotKept) {
    StatusUpdater u = updater();
    canmsg20 t = telegram(2, 3, 0, 3, {1});
    t.time = clockNow() - 0.5 * oneSecond;
    u.UpdateDeviceStatus(t);
    EXPECT_EQ(u.lostrequests(), 1u);
    EXPECT_EQ(link.sendqueue().queued(), 0);

    // The time in t is not renewed, so the second telegram is older than half a second by the time
    // the test has run. Only device 4 may appear in the file; a request for device 3 would mean
    // that the lost one had been kept.
    const QString sendFile = makeSendFile();
    t.sender = 4;
    u.UpdateDeviceStatus(t);
    const std::vector<canmsg20> sent = recordsIn<canmsg20>(fileContent(sendFile));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].receiver, 4);
}

// The device scanner as the thread runs it: only telegrams after its start, status and display
// from the same record.
TEST_F(StatusTest, TheDeviceScannerHandlesTheTelegramsAfterItsStart) {
    // These two are logged before findstart and must have no effect, so the first scanone already
    // finds nothing more.
    log(telegram(2, 3, 0, 2, {0x41, 1, 2, 4, 0}), at(14, 0, 1));
    log(telegram(2, 3, 0, 3, {9}), at(14, 0, 2));
    DeviceScanner scanner(link, portsOfZones2And4(), markers, {}, {});
    ASSERT_TRUE(scanner.findstart());
    EXPECT_EQ(scanner.scanone(), ZvResult::NoMore);
    EXPECT_TRUE(sameBytes(status(0x0203), emptyRecord<zvstatus>(0x0203)));

    // Short form with bit 6 clear in 0x81: the list is marked, detail becomes 255 and the word is
    // 3.
    log(telegram(2, 5, 0, 2, {0x81, 0, 3, 0x10}), at(14, 0, 3));
    canmsg20 faulty = telegram(2, 6, 0, 2, {0x81, 0, 3, 0x10});
    faulty.flags = canFlagNotEvaluated | canFlagPortError;
    log(faulty, at(14, 0, 4));
    log(telegram(2, 0, 0, 67, {}), at(14, 0, 5));
    // Goes on until no record is left, so the faulty telegram must be passed over without ending
    // the scan before the display command behind it.
    while (scanner.scanone() == ZvResult::Done) {
    }
    zvstatus expected = emptyRecord<zvstatus>(0x0205);
    expected.written = 1;
    expected.status = 0x81;
    expected.status2 = 0x10;
    expected.detail = 255;
    expected.statusword = 3;
    markAll(expected);
    EXPECT_TRUE(sameBytes(status(0x0205), expected));
    EXPECT_TRUE(sameBytes(status(0x0206), emptyRecord<zvstatus>(0x0206))) << "faulty telegram";
    // Command 67 leaves an image with the zone number and blanks; the characters are spaces, not
    // zeros, so an untouched image would not match.
    progdisplay cleared{};
    cleared.zone = 2;
    std::fill(std::begin(cleared.chars), std::end(cleared.chars), u' ');
    EXPECT_TRUE(sameBytes(imageOnFile(2), cleared));
}
