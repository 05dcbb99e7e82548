/*
 * Checks how the raw status of a device becomes what a user sees: entry rows, status bits,
 * pictures with overlays, owner names, error slots and transport lists, and also which telegrams
 * the device commands put into the send file. The first tests work on plain structures in memory.
 * The later ones share a fixture that loads the language texts and owns a temporary data folder,
 * in which tests place the setup, history and send files that the code under test then uses.
 * TransportScan and SendQueue live across several calls, so the order of calls within their tests
 * matters.
 */
#include "shared/link/devicetypes.h"
#include "shared/link/sendfilename.h"
#include "shared/link/sendqueue.h"
#include "shared/link/setupuserrecord.h"
#include "shared/link/systemsetupfile.h"
#include "shared/link/transportaccess.h"
#include "shared/link/validtime.h"
#include "shared/link/zvsetup.h"
#include "shared/model/statusfile.h"
#include "shared/services/language.h"
#include "shared/ui/devicecommands.h"
#include "shared/ui/devicelists.h"
#include "shared/ui/devicestate.h"
#include "shared/ui/statepicture.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Everything not set here is zero. The version lies above the 0x42000 that the picture test uses
// for old firmware, so values are taken at full scale unless a test lowers it. In an id such as
// 0x0305 the upper byte is the zone, 3, and the lower byte the device, 5.
zvdevice device(uint16_t id, uint8_t typ) {
    zvdevice d{};
    d.devnr = id;
    d.typ = typ;
    d.version = 0x50000;
    return d;
}

void setentry(zvstatus& s, int k, uint16_t value) { s.entries[k].value = value; }

TEST(EntryGrid, EntriesPerType) {
    struct Case {
        uint8_t typ;
        uint8_t sendsecakt;
        uint8_t equiped;
        std::vector<int> entries;
        int count;
    };
    // The count comes from entrymask() and need not equal the number of rows: type 39 lists the
    // three entries 0, 1 and 2 but has a count of 4. For type 21, sendsecakt adds the entries 13
    // and 15 to entry 0.
    const Case cases[] = {
        {12, 0, 0, {1}, 1},        {21, 2, 0, {0, 13, 15}, 3},  {21, 0, 0, {0}, 1},
        {33, 0, 0, {0, 1, 15}, 3}, {39, 0, 0x0F, {0, 1, 2}, 4}, {43, 0, 0, {0, 1, 2, 3, 4, 5}, 6},
        {4, 0, 0, {}, 0}};
    for (const Case& c : cases) {
        zvdevice d = device(0x0305, c.typ);
        d.sendsecakt[0] = c.sendsecakt;
        d.equiped = c.equiped;
        zvstatus s{};
        std::vector<int> got;
        for (const devicestate::EntryRow& row : devicestate::entryrows(d, s))
            got.push_back(row.entry);
        EXPECT_EQ(got, c.entries) << int(c.typ);
        EXPECT_EQ(devicestate::entrymask(d).count, c.count) << int(c.typ);
    }
}

TEST(EntryGrid, MarkedValueInParenthesesAndFlagTextColours) {
    zvstatus s{};
    // The upper byte, 0x23, holds the flags. The lower byte, 0x85, is the value 5 with its top bit
    // set as the mark, which puts the 5 in parentheses.
    setentry(s, 0, 0x2385);
    const std::vector<devicestate::EntryRow> rows = devicestate::entryrows(device(0x0305, 34), s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value, "(5)");
    EXPECT_EQ(rows[0].flags, "23");
    const CellText flag = TZV20Fkts::flagtext(0x23);
    EXPECT_EQ(rows[0].flagtext.text, flag.text);
    EXPECT_EQ(rows[0].flagtext.startcolour, flag.startcolour);
    setentry(s, 0, 0x0007);
    // Without the mark a space stands where the parenthesis would be.
    EXPECT_EQ(devicestate::entryrows(device(0x0305, 34), s)[0].value, " 7");
}

TEST(StatusTexts, InputsFlagsAndMaintenanceFromTheirOffsets) {
    zvstatus s{};
    const uint16_t inputs = 0x8100;
    const uint16_t flags = 0xFE01;
    // Written by byte offset rather than by member name, so the test also pins where these two
    // words lie in the status record.
    std::memcpy(reinterpret_cast<char*>(&s) + 72, &inputs, 2);
    std::memcpy(reinterpret_cast<char*>(&s) + 74, &flags, 2);
    // 0x8100 yields its upper byte, 0x81. Of 0xFE01, bits 0 and 9 remain, which is 0x201, and the
    // set bits 10 to 15 are dropped.
    EXPECT_EQ(devicestate::inputbits(s), 0x81);
    EXPECT_EQ(devicestate::flagbits(s), 0x201);
    zvstatus2 s2{};
    s2.spare24 = 2;
    EXPECT_TRUE(devicestate::maintenance(s2));
    // A value other than zero is not enough: 1 does not count as maintenance, while 2 does.
    s2.spare24 = 1;
    EXPECT_FALSE(devicestate::maintenance(s2));
}

TEST(Picture, IndexTable) {
    using statepicture::pictureindex;
    struct Case {
        int kind;
        uint16_t value;
        int index;
    };
    // Adding 256 keeps the picture number and marks the value as invalid: kind 0 gives 5 for value
    // 2 but 5 + 256 for value 3. The plain 267 is 11 + 256 as well. The unlisted kind 99 falls
    // back to index 2.
    const Case cases[] = {{0, 0, 3},   {0, 2, 5},  {0, 3, 5 + 256}, {2, 1, 11 + 256},
                          {2, 3, 267}, {2, 4, 11}, {3, 0, 12},      {5, 2, 21 + 256},
                          {5, 4, 21},  {7, 0, 29}, {7, 5, 27},      {14, 9, 39},
                          {15, 1, 41}, {99, 0, 2}, {0, 0x81, 4},    {6, 5, 27}};
    for (const Case& c : cases)
        EXPECT_EQ(pictureindex(c.kind, c.value), c.index) << c.kind << " " << c.value;
}

TEST(Picture, OverlaysAndRedraw) {
    statepicture::PictureState state;
    zvstatus s{};
    setentry(s, 1, 0x0201); // kind 2, D(D(1)) = 4 -> valid, value >= 512
    const zvdevice twoWay = device(0x0381, 12);
    // The result is the number of pictures drawn: 1 the first time, and 0 below when nothing has
    // changed.
    EXPECT_EQ(state.showpicture(twoWay, s, true), 1);
    EXPECT_TRUE(state.visible(0, statepicture::Base));
    // 0x0201 is 513, which reaches the limit of 512 for the question mark; the position itself is
    // valid, so there is no warning.
    EXPECT_TRUE(state.visible(0, statepicture::Question));
    EXPECT_FALSE(state.visible(0, statepicture::Warning));
    EXPECT_EQ(state.slot(0).position, QPoint(220, 80));
    EXPECT_EQ(state.showpicture(twoWay, s, false), 0) << "same picture is not drawn again";
    zvdevice station = device(0x0305, 23);
    setentry(s, 0, 0x0081); // kind 2 value 1: invalid, arrow overlay
    state.showpicture(station, s, false);
    EXPECT_TRUE(state.visible(0, statepicture::Warning));
    EXPECT_TRUE(state.visible(0, statepicture::Arrow));
    EXPECT_EQ(state.slot(0).index, 11 + 256);
    // Old firmware reports the position at half scale.
    station.version = 0x42000;
    // The reported 2 is doubled to 4, and kind 2 with value 4 is picture 11 without the 256 of an
    // invalid value.
    setentry(s, 0, 2);
    state.showpicture(station, s, false);
    EXPECT_EQ(state.slot(0).index, 11);
}

TEST(Picture, RotaryPointer) {
    zvstatus s{};
    setentry(s, 0, 4);
    const auto p = statepicture::pointer(device(0x0310, 38), s);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->to, QPoint(12, 31));
    // There is no pointer for position 16, so the result is empty instead of a line to some wrong
    // place.
    setentry(s, 0, 16);
    EXPECT_FALSE(statepicture::pointer(device(0x0310, 38), s).has_value());
}

class WithData : public testing::Test {
  protected:
    void SetUp() override {
        // The folder has to be set before the table is loaded from it. Text 450 serves as proof
        // that loading worked; if it is empty, the fatal failure keeps the test body from running.
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
        ASSERT_FALSE(langtext(450).isEmpty());
    }
    TestDataDir dir;
    // One instance for the whole process, so what a test loads here stays in place for the next
    // one.
    TLanguage& language = TLanguage::instance();
};

// The owner of a zone is the user of its zone destination, of a diverter the user of its zone
// and group destination (the address without the diverter bit), of anything else the user at
// the device.
TEST_F(WithData, OwnerLinesNameTheUserOfTheZoneTheDiverterOrTheStation) {
    const auto owner = [](uint16_t n, int32_t dest, uint16_t dev, const char16_t* name) {
        // Starts from the default user, so the fields that are not set below hold valid defaults
        // when they are written.
        user u = setupfile::defaultuser(n);
        u.valid = true;
        u.dest = dest;
        u.dev = dev;
        u.name = name;
        return u;
    };
    ASSERT_TRUE(SystemSetupFile::edit(dir.dataDir(), [&](IniDocument& file) {
        // The destinations name zone 3, and zone 3 with group 5. The casts are needed because both
        // constants exceed the range of a signed 32-bit number.
        setupfile::writeuser(file, owner(0, static_cast<int32_t>(0xFC000003), 0, u"Zone three"));
        setupfile::writeuser(file, owner(1, static_cast<int32_t>(0xFD003005), 0, u"Group five"));
        setupfile::writeuser(file, owner(2, 0x1234, 0x0307, u"Station seven"));
    }));
    TSetup setup(dir.dataDir(), language);
    ASSERT_EQ(setup.loadusers(), SetupFileState::Loaded);
    // For the diverters, 0x0385 without the bit 0x80 is 0x0305, zone 3 and group 5. No user is at
    // 0x0308, so its line must end right after the colon and the two spaces.
    const std::pair<zvdevice, const char*> cases[] = {
        {device(0x0300, devicetypes::zone), "Zone three"},
        {device(0x0385, devicetypes::twoWayDiverter), "Group five"},
        {device(0x0385, devicetypes::threeWayDiverter), "Group five"},
        {device(0x0307, 23), "Station seven"},
        {device(0x0308, 23), ""},
    };
    for (const auto& [d, name] : cases) {
        const QString group = devicestate::ownerlines(d, setup).group;
        EXPECT_TRUE(group.endsWith(QStringLiteral(":  ") + QString::fromUtf8(name)))
            << group.toStdString();
    }
}

TEST_F(WithData, SlotsShowValidTimesAndHideEmptyOnes) {
    TSetup setup(dir.dataDir(), language);
    zvstatus s{};
    // Marks all 32 slots as gone first, so that just the slots set below can matter.
    for (int k = 0; k < 32; ++k)
        s.errors[k] = statusErrorGoneMask;
    s.errors[0] = 0x000123;
    s.errortimes[0] = 45000.5;
    // The upper byte marks this error as gone, so the row is hidden and shows text 450 although
    // its time is valid.
    s.errors[1] = 0xFF000456;
    s.errortimes[1] = 45000.5;
    s.errors[2] = 0x000789;
    s.errortimes[2] = earliestValidTime; // not later than the earliest valid time
    devicelists::SlotList slots;
    slots.update(s, setup);
    EXPECT_TRUE(slots.row(0).shown);
    EXPECT_TRUE(slots.active(0));
    EXPECT_EQ(slots.row(0).destination, "123");
    EXPECT_EQ(slots.row(0).time, devicelists::datetimetext(45000.5));
    EXPECT_FALSE(slots.row(1).shown);
    EXPECT_FALSE(slots.active(1));
    EXPECT_EQ(slots.row(1).time, langtext(450));
    EXPECT_FALSE(slots.row(2).shown);
    EXPECT_FALSE(slots.active(2));
    // There are 32 slots; an index beyond them answers false.
    EXPECT_FALSE(slots.active(40));
}

class TransportList : public WithData {
  protected:
    QString history() const { return dir.dataDir() + QStringLiteral("JobHist20.zvw"); }
    // Replaces the whole file. A zeroed block of one record's size comes first, so record k lies
    // at (k + 1) * sizeof(transport), and its ownoffset must say the same. Writing a longer list
    // again leaves the earlier records at their old offsets.
    void write(const std::vector<transport>& records) {
        QByteArray bytes(sizeof(transport), '\0');
        for (size_t k = 0; k < records.size(); ++k) {
            transport t = records[k];
            t.ownoffset = static_cast<uint32_t>((k + 1) * sizeof(transport));
            t.prevlink = t.ownoffset;
            bytes.append(reinterpret_cast<const char*>(&t), sizeof t);
        }
        QFile f(history());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The number goes into dest[1], and the list shows it in hexadecimal, so the destination text
    // of a row tells which record it came from. The default error of -1 lets the record be listed.
    static transport sent(uint16_t from, uint32_t dest, int16_t error = -1) {
        transport t{};
        t.sendstation = from;
        t.deststation = 0x0307;
        t.dest[1] = dest;
        t.lasttime = 45000.5;
        t.endtime = 45000.6;
        t.error = error;
        t.tan = dest;
        return t;
    }
    zvdirectorys dirs() const {
        zvdirectorys d;
        d.dbdir = dir.dataDir();
        d.localdir = dir.localDir();
        return d;
    }
};

TEST_F(TransportList, NewestTenOfTheDeviceWithinTheBound) {
    std::vector<transport> records;
    // Ten of the device far back: only the ones within the newest 2001 records count.
    for (int k = 0; k < 5; ++k)
        records.push_back(sent(0x0305, 0x100 + k));
    for (int k = 0; k < 2001; ++k)
        records.push_back(sent(0x0306, 0x200));
    records.push_back(sent(0x0305, 0x301, -2)); // errors below -1 are never listed
    records.push_back(sent(0x0305, 0x302));
    write(records);
    TSetup setup(dir.dataDir(), language);
    TransportAccess access(dirs(), true);
    devicelists::TransportScan scan;
    const int examined = scan.scan(access, 0x0305, devicelists::TransportListMode::Sent, setup);
    // The file has 5 + 2001 + 2 = 2008 records. Going back from the newest, 2002 of them take in
    // the last two and 2000 of the other device, so the first five are not reached.
    EXPECT_EQ(examined, 2002) << "the newest and 2001 before it at most";
    EXPECT_EQ(scan.row(0).destination, "302");
    EXPECT_EQ(scan.row(0).number, "1");
    EXPECT_EQ(scan.row(1).destination, " ") << "the older ones lie beyond the bound";
}

TEST_F(TransportList, RefreshStopsAtTheNewestOfTheLastScanAndOnDamage) {
    std::vector<transport> records;
    for (int k = 0; k < 50; ++k)
        records.push_back(sent(k % 2 ? 0x0305 : 0x0306, 0x400 + k));
    write(records);
    TSetup setup(dir.dataDir(), language);
    TransportAccess access(dirs(), true);
    // The same scan object serves all four calls, because it remembers its rows and the newest
    // record it saw.
    devicelists::TransportScan scan;
    scan.scan(access, 0x0305, devicelists::TransportListMode::Sent, setup);
    // The device has the odd k: the newest is 49, or 0x431, and the tenth from the end is 31, or
    // 0x41F.
    EXPECT_EQ(scan.row(0).destination, "431");
    EXPECT_EQ(scan.row(9).destination, "41F");
    // Nothing new of the device: the scan refills the rows down to the oldest shown and stops.
    records.push_back(sent(0x0306, 0x500));
    write(records);
    // The new record and then k = 49 down to 31, the oldest row shown, make 1 + 19 = 20.
    EXPECT_EQ(scan.scan(access, 0x0305, devicelists::TransportListMode::Sent, setup), 20);
    EXPECT_EQ(scan.row(0).destination, "431");
    // Again nothing new, and the newest record of the last scan was another device's: the scan
    // stops right after passing it.
    records.push_back(sent(0x0306, 0x501));
    write(records);
    // Just the new record and the one that was newest last time are examined.
    EXPECT_EQ(scan.scan(access, 0x0305, devicelists::TransportListMode::Sent, setup), 2);
    EXPECT_EQ(scan.row(0).destination, "431");
    // A damaged newest record ends the scan before it starts; the rows keep what they show.
    QFile f(history());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // With the leading block, the last record starts at records.size() * sizeof(transport); its
    // first four bytes are overwritten.
    f.seek(static_cast<qint64>(records.size() * sizeof(transport)));
    const uint32_t wrong = 12345;
    f.write(reinterpret_cast<const char*>(&wrong), 4);
    // Closed before the scan so that the changed bytes have reached the file.
    f.close();
    EXPECT_EQ(scan.scan(access, 0x0305, devicelists::TransportListMode::Sent, setup), 0);
    EXPECT_EQ(scan.damaged(), 1u);
    EXPECT_EQ(scan.row(0).destination, "431");
}

class Commands : public WithData {
  protected:
    QString canData() const { return dir.dataDir() + QStringLiteral("CAN-Data"); }
    QString sendFile() const { return canData() + u'/' + sendFileName(45000.0, 1); }
    // The file has to exist beforehand, since sendnow() fails when it is missing.
    void makeSendFile() {
        QDir().mkpath(canData());
        QFile f(sendFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    std::vector<canmsg20> sentTelegrams() const {
        const QByteArray bytes = fileContent(sendFile());
        // The division counts whole telegrams, so an incomplete one at the end would be left out.
        std::vector<canmsg20> out(static_cast<size_t>(bytes.size()) / sizeof(canmsg20));
        std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(canmsg20));
        return out;
    }
};

// Checks the fields that differ between commands against the arguments, and sender, kind and flags
// against the values the commands have in common. The data is compared up to its declared length.
void expectTelegram(const canmsg20& t, uint8_t zone, uint8_t receiver, uint8_t command,
                    std::vector<uint8_t> data) {
    EXPECT_EQ(t.zone, zone);
    EXPECT_EQ(t.sender, 252);
    EXPECT_EQ(t.receiver, receiver);
    EXPECT_EQ(t.command, command);
    EXPECT_EQ(t.length, data.size());
    EXPECT_EQ(t.kind, 5);
    EXPECT_EQ(t.flags, 1);
    for (size_t k = 0; k < data.size(); ++k)
        EXPECT_EQ(t.data[k], data[k]) << "data byte " << k;
}

TEST_F(Commands, EachCommandInTheSendFile) {
    makeSendFile();
    SendQueue queue(dir.dataDir());
    using namespace devicecommands;
    ASSERT_TRUE(sendnow(queue, {slotcancel(0x0305, 7)}));
    ASSERT_TRUE(sendnow(queue, purge(0x0305, 4)));
    ASSERT_TRUE(sendnow(queue, autotest(0x0305, 0)));
    ASSERT_TRUE(sendnow(queue, {stopafterjob(0x0305)}));
    ASSERT_TRUE(sendnow(queue, {startzone(0x0305)}));
    const std::vector<canmsg20> t = sentTelegrams();
    // Five calls make six telegrams, because a purge with zone state 4 sends a second one.
    ASSERT_EQ(t.size(), 6u);
    expectTelegram(t[0], 3, 5, 70, {11, 0, 1, 7});
    expectTelegram(t[1], 3, 0, 93, {10, 0x85, 5, 0xFF});
    expectTelegram(t[2], 3, 0, 93, {31, 5});
    // These two bytes lie beyond the telegram's length of 2, so the helper does not look at them;
    // they equal the same bytes of the telegram before.
    EXPECT_EQ(t[2].data[2], 5);
    EXPECT_EQ(t[2].data[3], 0xFF);
    expectTelegram(t[3], 3, 5, 13, {1});
    expectTelegram(t[4], 3, 0, 90, {3, 0, 0, 1});
    expectTelegram(t[5], 3, 0, 90, {3, 0, 1, 0});
}

TEST_F(Commands, ZoneStateDecidesPurgeFollowUpAndAutoTest) {
    // Zone states 0 and 4 add the follow-up telegram to a purge; the other states tried below get
    // the purge alone and no automatic test.
    for (uint8_t state : {0, 4})
        EXPECT_EQ(devicecommands::purge(0x0305, state).size(), 2u);
    for (uint8_t state : {1, 3, 5, 255}) {
        EXPECT_EQ(devicecommands::purge(0x0305, state).size(), 1u);
        EXPECT_TRUE(devicecommands::autotest(0x0305, state).empty());
    }
}

TEST_F(Commands, NothingQueuedWhenTheSendFileIsMissing) {
    // The folder exists but the send file does not, so the failure comes from the file itself.
    QDir().mkpath(canData());
    SendQueue queue(dir.dataDir());
    EXPECT_FALSE(devicecommands::sendnow(queue, devicecommands::purge(0x0305, 0)));
    // The failed telegram is dropped rather than kept, so it cannot go out later when the device
    // may be in another state.
    EXPECT_EQ(queue.queued(), 0);
    // A later command that does reach the file does not carry the failed one along.
    makeSendFile();
    ASSERT_TRUE(devicecommands::sendnow(queue, {devicecommands::startzone(0x0305)}));
    ASSERT_EQ(sentTelegrams().size(), 1u);
    EXPECT_EQ(sentTelegrams()[0].command, 90);
}

} // namespace
