/*
 * Checks how TSetup fills its user and device tables from a setup file, answers lookups on them
 * and writes the users back. Tests mostly plant a file in a test data folder through
 * SystemSetupFile, load it with the fixture's TSetup and compare the tables. Tests about saving go
 * the other way: they fill the tables with setuser, call saveusers and read the file again, either
 * directly or through a second TSetup. A planted file takes effect on the tables at the next load,
 * so each test loads after writing. The last tests set a failed read, which keeps the tables,
 * against a missing file, which empties them.
 */
#include "shared/link/zvsetup.h"

#include "shared/link/setupccrecords.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupgfxrecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/setupuserrecord.h"
#include "shared/model/deviceid.h"
#include "shared/services/language.h"
#include "tests/link/setuptestfiles.h"
#include "tests/services/testlanguage.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

using namespace setupfile;
using namespace Qt::StringLiterals;

namespace {

// Starts from defaultuser, so that fields not set here keep their defaults. A caller that leaves
// out dev gets 65535, the same device number the absent user of a failed lookup carries.
user validUser(uint16_t n, int32_t dest, const char16_t* name, uint16_t dev = 65535) {
    user u = defaultuser(n);
    u.dest = dest;
    u.name = name;
    u.dev = dev;
    u.valid = true;
    u.aktiv = true;
    return u;
}

// A setup file holding these users (and no devices), written as the setup editor writes it.
void writeUsers(const TestDataDir& dir, const std::vector<user>& users) {
    SystemSetupFile file(dir.dataDir());
    file.opensetup();
    for (user u : users) {
        // A user the editor gave up is still stored, so that its slot reads as a gap.
        file.document().writeBool(usersection(u.usrnr), QStringLiteral("exists"), true);
        writeuser(file.document(), u);
    }
    // A failed ASSERT leaves this helper but not the test that called it, which then goes on with
    // a file that was not saved.
    ASSERT_TRUE(file.savesetup()) << file.lasterror().toStdString();
}

// Opens the file afresh instead of asking a TSetup, so that the result shows what was stored and
// not what a table still holds. The slot to read is given to readuser through the number that
// defaultuser puts into u.
user readBack(const TestDataDir& dir, uint16_t n) {
    SystemSetupFile file(dir.dataDir());
    file.opensetup();
    user u = defaultuser(n);
    readuser(file.document(), u);
    return u;
}

// Every byte is set to 255 first, so a field not assigned below reads as all ones, for example
// 65535 in a 16-bit field.
zvdevice device(uint8_t cc, uint16_t id, uint8_t typ) {
    zvdevice d;
    std::memset(&d, 255, sizeof d);
    d.cc = cc;
    d.devnr = id;
    d.typ = typ;
    d.sendfast = 1;
    d.recfast = 1;
    return d;
}

class SetupTables : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { loadNumberedTestLanguage(); }

    // Must stay declared before setup: members are built in this order, and setup takes its folder
    // from dir.
    TestDataDir dir;
    TSetup setup{dir.dataDir(), TLanguage::instance()};
};

// Runs `load` while the process has no file descriptor left: the setup file is there but cannot
// be read, even by root.
template <typename Load> SetupFileState withoutDescriptors(Load load) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Just the soft limit drops to 0. The hard limit stays as it was, because a process without
    // privileges may raise its soft limit again up to the hard one but could not raise a lowered
    // hard limit.
    const rlimit none{0, limit.rlim_max};
    setrlimit(RLIMIT_NOFILE, &none);
    const SetupFileState state = load();
    setrlimit(RLIMIT_NOFILE, &limit);
    return state;
}

} // namespace

// The count is the highest slot in use plus one, not the number of users: slots 0, 1, 3 and 7 give
// 8. Slot 2 has no section in the file and reads as an invalid user without a name.
TEST_F(SetupTables, EveryUserSlotOfTheFileLoadsGapsPassedOver) {
    user gone = validUser(1, 0x11, u"Bert", 0x0C07);
    gone.valid = false;
    writeUsers(dir, {validUser(0, 0x10, u"Anna"), gone, validUser(3, 0x13, u"Dora"),
                     validUser(7, 0x17, u"Gina")});
    EXPECT_EQ(setup.loadsetup(), SetupFileState::Loaded);
    EXPECT_EQ(setup.usercount(), 8);
    EXPECT_EQ(setup.getuser(3).name, u"Dora");
    EXPECT_EQ(setup.getuser(7).name, u"Gina");
    EXPECT_FALSE(setup.getuser(2).valid);
    EXPECT_EQ(setup.getuser(2).name, u"");
    // The invalid user is loaded as it stands; the device lookup passes over nothing.
    EXPECT_FALSE(setup.getuser(1).valid);
    // Bert is found by device although he is not valid. The destination lookups differ in this:
    // they skip invalid users.
    EXPECT_EQ(setup.getuserbydev(0x0C07).name, u"Bert");
    EXPECT_EQ(setup.getuserbydest(0x17).name, u"Gina");
}

// Slot numbers are clamped to 0 to 1023 for reading and for writing alike. Reading 5000 gives slot
// 1023 and reading -1 gives slot 0, while writing to -3 replaces the user in slot 0.
TEST_F(SetupTables, UserSlotsOutsideTheTableAreItsEnds) {
    setup.setuser(1023, validUser(0, 0x77, u"Last"));
    setup.setuser(0, validUser(5, 0x70, u"First"));
    EXPECT_EQ(setup.getuser(5000).name, u"Last");
    EXPECT_EQ(setup.getuser(-1).name, u"First");
    setup.setuser(-3, validUser(0, 0x71, u"Below"));
    EXPECT_EQ(setup.getuser(0).name, u"Below");
}

TEST_F(SetupTables, StoredUserTakesTheSlotsNumberAndWidensTheCount) {
    writeUsers(dir, {validUser(0, 1, u"A"), validUser(1, 2, u"B"), validUser(2, 3, u"C")});
    setup.loadsetup();
    ASSERT_EQ(setup.usercount(), 3);
    // The number 99 inside the record is dropped for the slot's own 10. The count grows from 3 to
    // 10 + 1 = 11, and filling slot 4 afterwards leaves it there, since 4 lies below the highest
    // slot.
    setup.setuser(10, validUser(99, 0x20, u"K"));
    EXPECT_EQ(setup.usercount(), 11);
    EXPECT_EQ(setup.getuser(10).usrnr, 10);
    setup.setuser(4, validUser(4, 0x21, u"E"));
    EXPECT_EQ(setup.usercount(), 11);
}

TEST_F(SetupTables, SavedUsersArePackedOrderedByDestinationAndStoredWithThem) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, const char16_t*>> slots; // nullptr: an empty slot
        std::vector<std::pair<int32_t, const char16_t*>> saved;
    };
    // A destination of -1 ends behind 30, where a plain signed order would put it first. For the
    // equal destinations, place 0 takes B (3) and A moves to B's old slot 2, giving B, C, A. Place
    // 1 then finds C as the first of the two fives and keeps it, so A and C end in the reverse of
    // their first order. A stable sort would fail this case.
    const Case cases[] = {
        {"none comes last",
         {{30, u"A"}, {-1, u"B"}, {7, u"C"}},
         {{7, u"C"}, {30, u"A"}, {-1, u"B"}}},
        {"empty slots packed",
         {{5, u"A"}, {0, nullptr}, {3, u"B"}, {0, nullptr}, {4, u"C"}},
         {{3, u"B"}, {4, u"C"}, {5, u"A"}}},
        // Each place takes the first of the smallest, swapping out what stood there.
        {"equal destinations",
         {{5, u"A"}, {5, u"C"}, {3, u"B"}},
         {{3, u"B"}, {5, u"C"}, {5, u"A"}}},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder and tables, or slots stored by a longer case would still
        // be there when a shorter one is checked.
        TestDataDir plant;
        TSetup tables(plant.dataDir(), TLanguage::instance());
        for (size_t n = 0; n < c.slots.size(); ++n) {
            const auto [dest, name] = c.slots[n];
            // All users go in with number 0, as setuser gives each the number of its slot. A
            // nullptr name leaves a default user, which counts as an empty slot when the users are
            // packed.
            user u = name ? validUser(0, dest, name) : defaultuser(0);
            tables.setuser(static_cast<int>(n), u);
        }
        QString error;
        ASSERT_TRUE(tables.saveusers(&error)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(tables.usercount(), static_cast<int>(c.saved.size())) << c.name;
        for (size_t n = 0; n < c.saved.size(); ++n) {
            // File and table are both compared, because saving reorders the users in memory too:
            // after it, slot n of the table must hold the same user as slot n of the file.
            const user stored = readBack(plant, static_cast<uint16_t>(n));
            EXPECT_TRUE(stored.valid) << c.name << " user " << n;
            EXPECT_EQ(stored.dest, c.saved[n].first) << c.name << " user " << n;
            EXPECT_EQ(stored.name, c.saved[n].second) << c.name << " user " << n;
            EXPECT_EQ(tables.getuser(static_cast<int>(n)).dest, c.saved[n].first) << c.name;
        }
        // A user moved to the front is no longer valid in its former slot.
        for (size_t n = c.saved.size(); n < c.slots.size(); ++n)
            EXPECT_FALSE(readBack(plant, static_cast<uint16_t>(n)).valid) << c.name << " " << n;
    }
}

// The section of user 1 already says valid in the file. If saving passed over invalid users, the
// old section would stay and Bert would be back at the next load.
TEST_F(SetupTables, UserGivenUpIsStoredOnceMoreAsNotValid) {
    writeUsers(dir, {validUser(0, 1, u"Anna"), validUser(1, 2, u"Bert")});
    setup.loadsetup();
    user bert = setup.getuser(1);
    bert.valid = false;
    setup.setuser(1, bert);
    ASSERT_TRUE(setup.saveusers());
    const user stored = readBack(dir, 1);
    EXPECT_FALSE(stored.valid);
    EXPECT_EQ(stored.usrnr, 1);
    EXPECT_TRUE(readBack(dir, 0).valid);
}

// Saving sorts the four users by destination, 0x10, 0x12, 0x15, 0x16, so Carl moves from slot 2 to
// slot 1 and Fritz from 1 to 2. Carl's device number has to move with him.
TEST_F(SetupTables, UsersTypedInBesideAUserBehindAGapAreSavedBesideIt) {
    writeUsers(dir, {validUser(0, 0x10, u"Anna"), validUser(2, 0x12, u"Carl", 0x0C02)});
    setup.loadsetup();
    // The rows the user table shows free: 1 and 3.
    ASSERT_FALSE(setup.getuser(1).valid);
    ASSERT_TRUE(setup.getuser(2).valid);
    setup.setuser(1, validUser(1, 0x15, u"Fritz"));
    setup.setuser(3, validUser(3, 0x16, u"Gabi"));
    ASSERT_TRUE(setup.saveusers());

    // A second TSetup starts without the first one's tables, so what it holds after loading comes
    // from the file.
    TSetup reloaded(dir.dataDir(), TLanguage::instance());
    reloaded.loadsetup();
    ASSERT_EQ(reloaded.usercount(), 4);
    QStringList names;
    for (int n = 0; n < 4; ++n)
        names << QString::fromStdU16String(reloaded.getuser(n).name);
    EXPECT_EQ(names, QStringList({u"Anna"_s, u"Carl"_s, u"Fritz"_s, u"Gabi"_s}));
    EXPECT_EQ(reloaded.getuser(1).dev, 0x0C02);
    EXPECT_FALSE(reloaded.getuser(4).valid);
}

// The folder Share is not created by the test. Saving has to return false and also fill the error
// text, which callers can show as the reason.
TEST_F(SetupTables, SaveIntoAnUnreachableFolderFailsWithItsReason) {
    TSetup tables(dir.root() + QStringLiteral("Share/"), TLanguage::instance());
    tables.setuser(0, validUser(0, 1, u"Anna"));
    QString error;
    EXPECT_FALSE(tables.saveusers(&error));
    EXPECT_FALSE(error.isEmpty());
}

// Slot 1 holds an invalid user between two valid ones. A search that stopped at the first invalid
// slot would find Anna but not Cleo, so every kind of lookup is asked for her.
TEST_F(SetupTables, LookupsFindAUserBehindAGap) {
    setup.setuser(0, validUser(0, 0x101, u"Anna", 0x0C01));
    user gone = validUser(1, 0x102, u"Gone", 0x0C02);
    gone.valid = false;
    setup.setuser(1, gone);
    user behind = validUser(2, 0x103, u"Cleo", 0x0C03);
    behind.access = 42;
    setup.setuser(2, behind);

    EXPECT_EQ(setup.getdevname(0x103), QStringLiteral("Cleo"));
    EXPECT_EQ(setup.getuserbydest(0x103).name, u"Cleo");
    EXPECT_EQ(setup.finduserbydest(0x103).name, u"Cleo");
    // The template carries what is searched for: destination and device are filled in, and the
    // other fields keep their defaults.
    user templ = defaultuser(0);
    templ.dest = 0x103;
    templ.dev = 0x0C03;
    EXPECT_EQ(setup.finduser(templ).name, u"Cleo");
    EXPECT_EQ(setup.getuserbydev(0x0C03).name, u"Cleo");
    EXPECT_EQ(setup.finduserbydev(0x0C03).name, u"Cleo");
    // The invalid slot itself is passed over by the destination lookups.
    EXPECT_EQ(setup.getdevname(0x102), QStringLiteral("#102"));
    EXPECT_FALSE(setup.getuserbydest(0x102).valid);
}

TEST_F(SetupTables, DestinationWithoutUserIsNamedByTextOrNumber) {
    setup.setuser(0, validUser(0, 0x1A2B, u"Labor"));
    struct Case {
        int32_t dest;
        QString name;
    };
    // Four fixed destinations take their name from the language texts, and their text numbers do
    // not follow the order of the destinations. Others without a user become # and the 32-bit
    // value in upper-case hex without leading zeros, so -1 gives #FFFFFFFF. The cast is needed
    // because 0xFD00C005 does not fit a signed 32-bit value and braces allow no narrowing.
    const Case cases[] = {
        {0x1A2B, QStringLiteral("Labor")},
        {0xEFE0, QStringLiteral("T157")},
        {0xEFF0, QStringLiteral("T160")},
        {0xEFF1, QStringLiteral("T158")},
        {0xEFF2, QStringLiteral("T159")},
        {0x1A2C, QStringLiteral("#1A2C")},
        {0, QStringLiteral("#0")},
        {-1, QStringLiteral("#FFFFFFFF")},
        {static_cast<int32_t>(0xFD00C005), QStringLiteral("#FD00C005")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup.getdevname(c.dest), c.name) << c.dest;
}

// A match on destination and device comes first and does not need the access code: Exact has 42
// and is found with 1. Failing that, access code and group must both match, whatever the device. A
// user whose group is 255 has no group and must match the device instead: with access 43, AtDevice
// is found from 0x0C06 but not from 0x0C07.
TEST_F(SetupTables, FindUserFallsBackToTheAccessCodeForAnyDestination) {
    user exact = validUser(0, 0x500, u"Exact", 0x0C05);
    exact.access = 42;
    user grouped = validUser(1, 0x00FFFFFF, u"Grouped", 0x0C09);
    grouped.access = 42;
    grouped.group = 7;
    user atDevice = validUser(2, static_cast<int32_t>(0xFCFFFFFF), u"AtDevice", 0x0C06);
    atDevice.access = 43;
    atDevice.group = 255;
    for (int n = 0; n < 3; ++n)
        setup.setuser(n, std::vector{exact, grouped, atDevice}[n]);

    struct Case {
        const char* name;
        int32_t dest;
        uint16_t dev;
        uint16_t access;
        uint8_t group;
        const char16_t* found; // nullptr: nobody
    };
    const Case cases[] = {
        {"destination and device", 0x500, 0x0C05, 1, 1, u"Exact"},
        {"access and group", 0x999, 0x0C01, 42, 7, u"Grouped"},
        {"access, no group, device", 0x999, 0x0C06, 43, 9, u"AtDevice"},
        {"access, no group, other device", 0x999, 0x0C07, 43, 9, nullptr},
        {"access and another group", 0x999, 0x0C09, 42, 8, nullptr},
    };
    for (const Case& c : cases) {
        user templ = defaultuser(0);
        templ.dest = c.dest;
        templ.dev = c.dev;
        templ.access = c.access;
        templ.group = c.group;
        const user found = setup.finduser(templ);
        // Finding nobody is not an error: finduser then returns the absent user, which is not
        // valid and has 65535 as its number and device.
        if (c.found) {
            EXPECT_EQ(found.name, c.found) << c.name;
        } else {
            EXPECT_FALSE(found.valid) << c.name;
            EXPECT_EQ(found.usrnr, 65535) << c.name;
            EXPECT_EQ(found.dev, 65535) << c.name;
        }
    }
}

TEST_F(SetupTables, UnknownDeviceOrDestinationGivesTheAbsentUser) {
    setup.setuser(0, validUser(0, 0x10, u"Anna", 0x0C01));
    for (const user& u : {setup.getuserbydev(0x0C02), setup.getuserbydest(0x11)}) {
        EXPECT_EQ(u.usrnr, 65535);
        EXPECT_EQ(u.dest, -1);
        EXPECT_EQ(u.dev, 65535);
        EXPECT_FALSE(u.valid);
        EXPECT_EQ(u.name, u"");
    }
}

TEST_F(SetupTables, DevicesOfTheIndexInTheirOrderWithTheLaterOfTwoIds) {
    SystemSetupFile file(dir.dataDir());
    file.opensetup();
    IniDocument& doc = file.document();
    zvCC cc;
    // Fields not set below stay at all ones, as in device().
    std::memset(&cc, 255, sizeof cc);
    cc.cc = 5;
    zvZone zone;
    std::memset(&zone, 255, sizeof zone);
    zone.cc = 5;
    zone.zone = 12;
    const zvdevice building = device(0, 0x0002, 5);
    const zvdevice typeTen = device(5, 0x0C10, 10);
    const zvdevice station = device(5, 0x0C03, 20);
    const zvdevice diverter = device(5, 0x0C83, 12);
    // Has the id of station but another cc, so it gets a section of its own and both stand in the
    // index. The later entry wins: typ 30 and cc 6 are expected, not 20 and 5.
    zvdevice again = device(6, 0x0C03, 30);
    const zvdevice unlisted = device(5, 0x0C04, 20);
    // The tree in display order, as the setup editor saves it.
    int n = 0;
    writedevindex(doc, sectionname(5, 0, 0), ++n);
    writecc(doc, cc);
    writedevindex(doc, sectionname(5, 12, 254), ++n);
    writezone(doc, zone);
    for (const zvdevice& d : {building, typeTen, station, diverter, again}) {
        const QString section = sectionname(d.cc, deviceZone(d.devnr), deviceAddress(d.devnr));
        // A section is loaded if the index names it, so each device needs both the index entry and
        // its section. Counting starts at 1 because n is raised before use.
        writedevindex(doc, section, ++n);
        writedevice(doc, d);
        writegfx(doc, section, gfxdata{});
    }
    writedevice(doc, unlisted); // a section of an earlier tree, no longer listed
    ASSERT_TRUE(file.savesetup());

    ASSERT_EQ(setup.loadsetup(), SetupFileState::Loaded);
    zvdevice found;
    ASSERT_TRUE(setup.getdevice(0x0C03, found));
    EXPECT_EQ(found.typ, 30);
    EXPECT_EQ(found.cc, 6);
    ASSERT_TRUE(setup.getdevice(0x0C83, found));
    EXPECT_EQ(found.typ, 12);
    EXPECT_EQ(found.sendfast, 1);
    // Devices of typ 5 and 10 are left out although listed, while typ 12 is loaded. The entry for
    // the zone is no device either: 0x0CFE is made of the 12 and 254 it was indexed with.
    for (uint16_t skipped : {uint16_t{0x0002}, uint16_t{0x0C10}, uint16_t{0x0C04}, uint16_t{0x05FE},
                             uint16_t{0x0CFE}}) {
        EXPECT_FALSE(setup.getdevice(skipped, found)) << skipped;
        // The lookups above left a real device in found, so zero bytes here show that a failed
        // getdevice clears its result instead of leaving the old one.
        EXPECT_TRUE(std::all_of(reinterpret_cast<const uint8_t*>(&found),
                                reinterpret_cast<const uint8_t*>(&found) + sizeof found,
                                [](uint8_t b) { return b == 0; }))
            << skipped;
    }
}

TEST_F(SetupTables, IndexEntriesPast1023AreNotLoadedAndSaidSo) {
    SystemSetupFile file(dir.dataDir());
    file.opensetup();
    for (int n = 1; n <= 1025; ++n) {
        // The id equals the place in the index, so the ids found afterwards tell where loading
        // stopped: 1023 is in the table, 1024 and 1025 are not.
        const zvdevice d = device(1, static_cast<uint16_t>(n), 20);
        writedevindex(file.document(), QStringLiteral("Device%1").arg(n), n);
        file.document().writeInteger(QStringLiteral("Device%1").arg(n), QStringLiteral("typ"), 20);
        file.document().writeInteger(QStringLiteral("Device%1").arg(n), QStringLiteral("devnr"),
                                     d.devnr);
    }
    ASSERT_TRUE(file.savesetup());
    // Has to exist before the load, or the warning would be given before anyone collects it.
    const CapturedWarnings warnings("zelva.setup");
    setup.loaddevices();
    zvdevice found;
    EXPECT_TRUE(setup.getdevice(1023, found));
    EXPECT_FALSE(setup.getdevice(1024, found));
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages().front().contains(QStringLiteral("1025")))
        << warnings.messages().front().toStdString();
}

TEST_F(SetupTables, SetupThatCannotBeReadKeepsTheTablesAndSaysWhy) {
    writeUsers(dir, {validUser(0, 0x10, u"Anna", 0x0C01)});
    // Opened after writeUsers has saved, so that this second save keeps Anna and adds the device.
    SystemSetupFile file(dir.dataDir());
    file.opensetup();
    writedevindex(file.document(), QStringLiteral("Station"), 1);
    file.document().writeInteger(QStringLiteral("Station"), QStringLiteral("typ"), 20);
    file.document().writeInteger(QStringLiteral("Station"), QStringLiteral("devnr"), 0x0C01);
    ASSERT_TRUE(file.savesetup());
    ASSERT_EQ(setup.loadsetup(), SetupFileState::Loaded);

    struct Case {
        const char* name;
        std::function<SetupFileState()> load;
        SetupFileState state;
    };
    TSetup elsewhere(dir.root() + QStringLiteral("Share/"), TLanguage::instance());
    // Its folder is missing, so this table cannot be filled by loading. Storing a user by hand
    // gives the failed load something it must not lose.
    elsewhere.setuser(0, validUser(0, 0x10, u"Anna", 0x0C01));
    const Case cases[] = {
        {"unreadable file", [&] { return withoutDescriptors([&] { return setup.loadsetup(); }); },
         SetupFileState::Unreadable},
        {"unreadable users", [&] { return withoutDescriptors([&] { return setup.loadusers(); }); },
         SetupFileState::Unreadable},
        {"unreadable devices",
         [&] { return withoutDescriptors([&] { return setup.loaddevices(); }); },
         SetupFileState::Unreadable},
        {"missing folder", [&] { return elsewhere.loadsetup(); }, SetupFileState::FolderMissing},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that exactly one warning per failed load can be expected.
        const CapturedWarnings warnings("zelva.setup");
        EXPECT_EQ(c.load(), c.state) << c.name;
        ASSERT_EQ(warnings.messages().size(), 1) << c.name;
        EXPECT_TRUE(warnings.messages().front().contains(QStringLiteral("ZV2XSystemSetup.zvw")))
            << c.name << ": " << warnings.messages().front().toStdString();
    }
    // By now setup has been through three failed loads, and both the user and the device from the
    // first good load must still answer.
    EXPECT_EQ(setup.usercount(), 1);
    EXPECT_EQ(setup.getdevname(0x10), QStringLiteral("Anna"));
    zvdevice found;
    EXPECT_TRUE(setup.getdevice(0x0C01, found));
    EXPECT_EQ(elsewhere.getuserbydev(0x0C01).name, u"Anna");
}

TEST_F(SetupTables, ReloadForgetsUsersTheFileNoLongerGives) {
    writeUsers(dir, {validUser(0, 0x10, u"Anna"), validUser(1, 0x11, u"Bert"),
                     validUser(2, 0x12, u"Cleo", 0x0C03)});
    setup.loadsetup();
    ASSERT_EQ(setup.getuserbydev(0x0C03).name, u"Cleo");
    user gone = validUser(2, 0x12, u"Cleo", 0x0C03);
    gone.valid = false;
    // Writes into the file that is already there, so Anna's section stays and Cleo's becomes
    // invalid.
    writeUsers(dir, {gone});
    // Inside the lambda, setup is the document being edited and hides the fixture's tables of the
    // same name.
    ASSERT_TRUE(SystemSetupFile::edit(dir.dataDir(), [](IniDocument& setup) {
        // A section that no longer holds user 1.
        setup.writeInteger(QStringLiteral("user1"), QStringLiteral("usrnr"), 7);
    }));
    setup.loadsetup();
    // Anna alone is left. Section user1 now carries number 7, does not count as user 1 and leaves
    // that slot empty. Cleo is invalid and no longer raises the count, which would otherwise be 3.
    EXPECT_EQ(setup.usercount(), 1);
    EXPECT_EQ(setup.getuser(1).name, u"");
    EXPECT_FALSE(setup.getuser(2).valid);
    EXPECT_FALSE(setup.getuserbydest(0x12).valid);
}

// Unlike a file that cannot be read, a file that is gone counts as a setup without users: the old
// ones are dropped, and destination 0x10 is named by its number again.
TEST_F(SetupTables, MissingSetupFileEmptiesTheTables) {
    writeUsers(dir, {validUser(0, 0x10, u"Anna", 0x0C01)});
    ASSERT_EQ(setup.loadsetup(), SetupFileState::Loaded);
    ASSERT_EQ(setup.usercount(), 1);
    ASSERT_TRUE(QFile::remove(SystemSetupFile::path(dir.dataDir())));
    EXPECT_EQ(setup.loadsetup(), SetupFileState::Missing);
    EXPECT_EQ(setup.usercount(), 0);
    EXPECT_EQ(setup.getdevname(0x10), QStringLiteral("#10"));
    EXPECT_FALSE(setup.getuserbydev(0x0C01).valid);
}
