/*
 * Checks the grid model behind the users table without a window: how users become cells, how edits
 * change the users, and how they are sorted and saved. Tests write users to the plant's setup
 * file, load them, edit through edittext() and clickcheck(), and compare the cells with the setup
 * in memory or with the stored users. Edits reach memory at once, but the file only with
 * sortandsave(). Changes made to memory directly show only after fill(). A row is valid as long as
 * its destination, name or access code holds something, and much of the behaviour here follows
 * from that.
 */
#include "apps/setuped/usersgrid.h"

#include "shared/link/setupindex.h"
#include "tests/setuped/usersplant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace userscolumns;

namespace {

// The small plant's stations: S3 of central control 1 and S5 of central control 2.
constexpr uint16_t s3 = 0x0103;
// The high byte is the zone and the low byte the address, so 0x0205 reads as Z2 S5.
constexpr uint16_t s5 = 0x0205;
// 0x81 is address 1 with bit 7 set, and an address with that bit is not shown as a user's station.
constexpr uint16_t w1 = 0x0181; // the diverter of zone 1

using UsersTable = UsersPlant;

// A user with a value in nearly every column. Speed and pager stay unset, so that a row also shows
// how a missing value looks.
user anna() {
    user u = UsersPlant::someone(0, static_cast<int32_t>(0xFD00C005), u"Anna");
    u.dev = s3;
    u.cc = 1;
    u.mz = 3;
    u.mzdev = s5; // not a station of her central control
    // The stops are single bits, not positions: A is 1, B is 2 and C is 4, so this reads as TS C.
    u.mzstop = 4;
    u.umlgrund = 2;
    u.umlziel = 0x1234;
    u.destgroup = 5;
    u.destprio = 12;
    u.access = 42;
    u.group = 7;
    u.secrec = 3;
    u.phone = u"0815";
    u.email = u"anna@example.org";
    u.sendemail = 1;
    u.comment = u"Ward 3";
    u.pagernr = u"77";
    return u;
}

TEST_F(UsersTable, ValidUsersFillTheirRowsAndTheOtherRowsStayEmpty) {
    writeusers({anna(), someone(1, -1, u"Ben")});
    load();
    const QStringList expected = {u"1"_s,    u""_s,       u""_s,          u"Z012W005"_s,
                                  u"Anna"_s, u"Z1 S3"_s,  u"M3"_s,        u"Z??? S5"_s,
                                  u"TS C"_s, u"---"_s,    u"If absent"_s, u"001234"_s,
                                  u"05"_s,   u"---"_s,    u"12"_s,        u"0042"_s,
                                  u"07"_s,   u"Card"_s,   u"0815"_s,      u"anna@example.org"_s,
                                  u""_s,     u"Ward 3"_s, u"77"_s,        u""_s};
    for (int c = 0; c < count; ++c)
        EXPECT_EQ(cell(0, c), expected[c]) << c;
    EXPECT_TRUE(checked(0, Valid));
    EXPECT_TRUE(checked(0, Aktiv));
    EXPECT_TRUE(checked(0, SendEmail));
    EXPECT_FALSE(checked(0, Pager));
    // No destination is stored as -1, which appears as its 32 bits in hex.
    EXPECT_EQ(cell(1, Dest), u"FFFFFFFF"_s);
    EXPECT_EQ(cell(1, Dev), u"---"_s); // 65535: bit 7 of the address is set
    EXPECT_EQ(cell(2, RowNumber), u"3"_s);
    for (int c = Valid; c < count; ++c) {
        EXPECT_TRUE(cell(2, c).isEmpty()) << c;
        EXPECT_FALSE(checked(2, c)) << c;
    }
    EXPECT_EQ(cell(1023, RowNumber), u"1024"_s);
    EXPECT_EQ(grid->titles().first(), u"No."_s);
    EXPECT_EQ(grid->titles()[Access], u"Access Code"_s);
    EXPECT_EQ(grid->titles().size(), count);
}

TEST_F(UsersTable, ANameTypedIntoAnEmptyRowMakesAValidActiveUser) {
    load();
    grid->edittext(5, Name, u"Cara"_s);
    EXPECT_TRUE(checked(5, Valid));
    EXPECT_TRUE(checked(5, Aktiv));
    EXPECT_EQ(cell(5, Dev), u"---"_s);
    // The count reaches up to the last valid user, gaps included: a single user at index 5 gives
    // 6.
    EXPECT_EQ(setup->usercount(), 6);
    const user u = setup->getuser(5);
    EXPECT_TRUE(u.valid);
    EXPECT_TRUE(u.aktiv);
    EXPECT_EQ(u.usrnr, 5);
    EXPECT_EQ(u.name, u"Cara");
    // What stands for nothing depends on the field. Bit values, choices and check marks use 0;
    // destinations use -1; devices and the access code use 65535; the byte fields further down use
    // 255, as 0 is a real value for some of them, such as M0.
    EXPECT_EQ(u.mzstop, 0);
    EXPECT_EQ(u.umlgrund, 0);
    EXPECT_EQ(u.secrec, 0);
    EXPECT_EQ(u.sendemail, 0);
    EXPECT_EQ(u.pager, 0);
    EXPECT_EQ(u.dest, -1);
    EXPECT_EQ(u.umlziel, -1);
    EXPECT_EQ(u.dev, 65535);
    EXPECT_EQ(u.cc, 255);
    EXPECT_EQ(u.mzdev, 65535);
    EXPECT_EQ(u.mzstopdev, 65535);
    EXPECT_EQ(u.access, 65535);
    for (uint8_t value : {u.mz, u.group, u.destgroup, u.destspeed, u.destprio})
        EXPECT_EQ(value, 255);
    EXPECT_TRUE(u.phone.empty());
    EXPECT_TRUE(u.pagernr.empty());
}

TEST_F(UsersTable, AnAccessCodeAloneFillsARowButItsNothingTextDoesNot) {
    load();
    // The text for nothing is read as no access code, so it must not turn an empty row into a
    // user.
    grid->edittext(2, Access, u"---"_s);
    EXPECT_FALSE(checked(2, Valid));
    EXPECT_FALSE(setup->getuser(2).valid);
    grid->edittext(2, Access, u"0042"_s);
    EXPECT_TRUE(checked(2, Valid));
    EXPECT_EQ(setup->getuser(2).access, 42);
    grid->edittext(3, Dest, u"Z12"_s);
    EXPECT_TRUE(setup->getuser(3).valid);
}

TEST_F(UsersTable, ClearingDestinationNameAndAccessMakesTheUserInvalid) {
    writeusers({anna()});
    load();
    // Each of the three key cells is enough to keep the row valid, so the user goes only when the
    // last of them is cleared.
    grid->edittext(0, Dest, QString());
    grid->edittext(0, Name, QString());
    EXPECT_TRUE(setup->getuser(0).valid); // the access code still fills the row
    grid->edittext(0, Access, QString());
    EXPECT_FALSE(checked(0, Valid));
    EXPECT_FALSE(checked(0, Aktiv));
    EXPECT_FALSE(setup->getuser(0).valid);
    EXPECT_FALSE(setup->getuser(0).aktiv);
}

TEST_F(UsersTable, UncheckingValidEmptiesTheRowsKeyCellsAndCheckingAnEmptyRowKeepsItEmpty) {
    writeusers({anna()});
    load();
    // Validity follows from the key cells, so unchecking the box has to empty them; otherwise the
    // row would still count as filled.
    grid->clickcheck(0, Valid, false);
    EXPECT_TRUE(cell(0, Dest).isEmpty());
    EXPECT_TRUE(cell(0, Name).isEmpty());
    EXPECT_TRUE(cell(0, Access).isEmpty());
    EXPECT_FALSE(checked(0, Valid));
    EXPECT_FALSE(checked(0, Aktiv));
    EXPECT_FALSE(setup->getuser(0).valid);
    EXPECT_EQ(cell(0, Phone), u"0815"_s); // the other cells stay as they were

    // The same rule the other way round: with nothing in the key cells the check does not hold.
    grid->clickcheck(4, Valid, true);
    EXPECT_FALSE(checked(4, Valid));
    EXPECT_FALSE(setup->getuser(4).valid);
}

TEST_F(UsersTable, TheAktivBoxKeepsTheUsersClickAndAnyOtherEditChecksItAgain) {
    writeusers({anna()});
    load();
    grid->clickcheck(0, Aktiv, false);
    EXPECT_FALSE(checked(0, Aktiv));
    EXPECT_TRUE(checked(0, Valid));
    EXPECT_FALSE(setup->getuser(0).aktiv);
    EXPECT_TRUE(setup->getuser(0).valid);
    // An edit of any other cell works out Aktiv anew from the row's validity, which undoes the
    // earlier click.
    grid->edittext(0, Phone, u"0816"_s);
    EXPECT_TRUE(checked(0, Aktiv));
    EXPECT_TRUE(setup->getuser(0).aktiv);
    EXPECT_EQ(setup->getuser(0).phone, u"0816");
    // An empty row cannot be made active.
    grid->clickcheck(6, Aktiv, true);
    EXPECT_FALSE(checked(6, Aktiv));
    EXPECT_FALSE(setup->getuser(6).aktiv);
}

TEST_F(UsersTable, DestinationsTypedInAreStoredAndShownInTheirFormAfterTheNextFill) {
    load();
    const std::pair<const char16_t*, uint32_t> cases[] = {
        {u"Z12", 0xFC00000C},
        {u"Z012W005", 0xFD00C005},
        {u"1A2B", 6699},
    };
    int n = 0;
    for (const auto& [text, dest] : cases) {
        grid->edittext(n, Dest, QString::fromUtf16(text));
        // Compared as unsigned because the top bytes 0xFC and 0xFD make the stored 32-bit number
        // negative. Shifted right by 24 as a signed value, the first would give -4 instead of 252.
        EXPECT_EQ(static_cast<uint32_t>(setup->getuser(n).dest), dest);
        ++n;
    }
    EXPECT_EQ(static_cast<uint32_t>(setup->getuser(0).dest) >> 24, 252u);
    EXPECT_EQ(setup->getuser(0).dest & 0xFFF, 12);
    EXPECT_EQ(static_cast<uint32_t>(setup->getuser(1).dest) >> 24, 253u);
    // After the loop n is 3, the first row not used by the cases.
    grid->edittext(n, Name, u"Dora"_s); // a user without a destination
    EXPECT_EQ(setup->getuser(n).dest, -1);
    grid->fill();
    EXPECT_EQ(cell(0, Dest), u"Z12"_s);
    EXPECT_EQ(cell(1, Dest), u"Z012W005"_s);
    EXPECT_EQ(cell(2, Dest), u"1A2B"_s);
    EXPECT_EQ(cell(3, Dest), u"FFFFFFFF"_s);
}

TEST_F(UsersTable, PickListsOfferNothingFirstThenTheColumnsChoices) {
    writeusers({anna()});
    load();
    // Stations of both central controls are offered here, but not the diverter of zone 1.
    EXPECT_EQ(grid->picklist(0, Dev), (QStringList{u"---"_s, u"Z1 S3"_s, u"Z2 S5"_s}));
    // The MZ stations are those of the user's own central control.
    EXPECT_EQ(grid->picklist(0, MzDev), (QStringList{u"---"_s, u"Z1 S3"_s}));
    EXPECT_EQ(grid->picklist(0, MzStopDev), (QStringList{u"---"_s, u"Z1 S3"_s}));
    EXPECT_EQ(grid->picklist(1, MzDev), QStringList{u"---"_s}); // no station of CC 255
    const QStringList mz = grid->picklist(0, Mz);
    // Nothing and M0 to M9 make eleven, so the number stored is one less than the position in the
    // list.
    ASSERT_EQ(mz.size(), 11);
    EXPECT_EQ(mz[1], u"M0"_s);
    EXPECT_EQ(mz[10], u"M9"_s);
    const QStringList stops = grid->picklist(0, MzStop);
    ASSERT_EQ(stops.size(), 9);
    EXPECT_EQ(stops[1], u"TS A"_s);
    EXPECT_EQ(stops[8], u"TS H"_s);
    EXPECT_EQ(grid->picklist(0, Umlgrund),
              (QStringList{u"---"_s, u"Always"_s, u"If busy"_s, u"If absent"_s, u"If full"_s}));
    const QStringList secrec = grid->picklist(0, Secrec);
    ASSERT_EQ(secrec.size(), 7);
    EXPECT_EQ(secrec[1], u"Access code"_s);
    EXPECT_EQ(secrec[6], u"Acknowledge"_s);
}

TEST_F(UsersTable, AStationChosenSetsDeviceAndCentralControlAndNoStationShowsNothing) {
    writeusers({anna()});
    load();
    // The chosen station sets the central control too, and that changes which MZ stations the row
    // may pick from: Z1 S3 gives way to Z2 S5.
    grid->edittext(0, Dev, u"Z2 S5"_s);
    EXPECT_EQ(setup->getuser(0).dev, s5);
    EXPECT_EQ(setup->getuser(0).cc, 2);
    EXPECT_EQ(grid->picklist(0, MzDev), (QStringList{u"---"_s, u"Z2 S5"_s}));
    grid->edittext(0, MzDev, u"Z2 S5"_s);
    EXPECT_EQ(setup->getuser(0).mzdev, s5);
    grid->edittext(0, MzStopDev, u"nowhere"_s);
    EXPECT_EQ(setup->getuser(0).mzstopdev, 65535);

    grid->edittext(0, Dev, u"Z1 W1"_s); // a diverter is no user's station
    EXPECT_EQ(cell(0, Dev), u"---"_s);
    // The name is found and its id stored, but the cell shows nothing because bit 7 is set. A name
    // that is not found, as below, clears both the device and the central control.
    EXPECT_EQ(setup->getuser(0).dev, w1);
    grid->edittext(0, Dev, u"nowhere"_s);
    EXPECT_EQ(cell(0, Dev), u"---"_s);
    EXPECT_EQ(setup->getuser(0).dev, 65535);
    EXPECT_EQ(setup->getuser(0).cc, 255);
}

TEST_F(UsersTable, EveryPickedTextIsStoredAsItsValue) {
    load();
    grid->edittext(0, Name, u"Eva"_s);
    grid->edittext(0, Mz, u"M7"_s);
    grid->edittext(0, MzStop, u"TS B"_s);
    grid->edittext(0, Umlgrund, u"Always"_s);
    grid->edittext(0, Umlziel, u"00ABCD"_s);
    grid->edittext(0, DestGroup, u"05"_s);
    grid->edittext(0, DestSpeed, u"3"_s);
    grid->edittext(0, DestPrio, u"300"_s);
    grid->edittext(0, Group, u"9"_s);
    grid->edittext(0, Secrec, u"Key switch"_s);
    grid->clickcheck(0, SendEmail, true);
    grid->clickcheck(0, Pager, true);
    const user u = setup->getuser(0);
    EXPECT_EQ(u.mz, 7);
    EXPECT_EQ(u.mzstop, 2);
    // The reason is stored as its own value and not as its place in the list: Always is 64,
    // although it comes right after nothing.
    EXPECT_EQ(u.umlgrund, 64);
    // The redirect target is read as hex, and leading zeros do not matter.
    EXPECT_EQ(u.umlziel, 0xABCD);
    EXPECT_EQ(u.destgroup, 5);
    EXPECT_EQ(u.destspeed, 3);
    // 300 does not fit into a byte. It becomes 255, the value for nothing, and does not wrap round
    // to 44.
    EXPECT_EQ(u.destprio, 255);
    EXPECT_EQ(u.group, 9);
    EXPECT_EQ(u.secrec, 4);
    EXPECT_EQ(u.sendemail, 1);
    EXPECT_EQ(u.pager, 1);
}

TEST_F(UsersTable, SortAndSaveWritesThePackedUsersInDestinationOrderAndFillsAgain) {
    writeusers({someone(0, 30, u"Thirty"), someone(1, -1, u"None"), someone(2, 7, u"Seven")});
    load();
    grid->edittext(6, Dest, u"Z12"_s); // behind a gap
    grid->edittext(6, Name, u"Zone"_s);
    QString error;
    ASSERT_TRUE(grid->sortandsave(&error)) << error.toStdString();
    // The order is that of the destinations as unsigned numbers: 7, 30, 0xFC00000C for Z12, and
    // 0xFFFFFFFF for the user without one, who therefore comes last.
    const QStringList names = {u"Seven"_s, u"Thirty"_s, u"Zone"_s, u"None"_s};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(cell(n, Name), names[n]);
        const user u = stored(static_cast<uint16_t>(n));
        EXPECT_TRUE(u.valid);
        EXPECT_EQ(QString::fromStdU16String(u.name), names[n]);
    }
    EXPECT_EQ(stored(0).dest, 7);
    EXPECT_EQ(stored(3).dest, -1);
    // Packing moved the user of this row to index 2, so the old row has to be empty or the user
    // would appear twice.
    EXPECT_FALSE(checked(6, Valid));
    EXPECT_TRUE(cell(6, Name).isEmpty());
    EXPECT_EQ(setup->usercount(), 4);
    // Another program's load of the file sees the same users.
    TSetup other(data.dataDir(), language);
    other.loadusers();
    EXPECT_EQ(other.usercount(), 4);
}

TEST_F(UsersTable, AUserBehindAGapIsShownAndKeptBySortAndSave) {
    writeusers({someone(0, 0x10, u"Anna"), someone(2, 0x30, u"Carl")});
    load();
    // Loading goes on past the unused index 1; stopping at the first gap would lose this user at
    // the next save.
    EXPECT_EQ(cell(2, Name), u"Carl"_s);
    EXPECT_TRUE(checked(2, Valid));
    // Two new users typed into the first free rows the table shows.
    grid->edittext(1, Name, u"Dora"_s);
    grid->edittext(3, Name, u"Emil"_s);
    ASSERT_TRUE(grid->sortandsave());
    QStringList names;
    for (uint16_t n = 0; n < 4; ++n)
        names << QString::fromStdU16String(stored(n).name);
    // Dora and Emil both lack a destination and so tie in the sort. Sorting the names here leaves
    // their order open.
    names.sort();
    EXPECT_EQ(names, QStringList({u"Anna"_s, u"Carl"_s, u"Dora"_s, u"Emil"_s}));
    EXPECT_EQ(setup->usercount(), 4);
}

TEST_F(UsersTable, AFailedSaveSaysWhyAndKeepsTheEditsInMemory) {
    writeusers({someone(0, 30, u"Thirty")});
    load();
    grid->edittext(1, Name, u"New"_s);
    // The setup file cannot be written where a folder of its name stands.
    const QString path = SystemSetupFile::path(data.dataDir());
    // The real file is put aside and a folder takes its name, which makes the write fail without
    // touching the stored users.
    ASSERT_TRUE(QFile::rename(path, path + u".kept"_s));
    ASSERT_TRUE(QDir().mkpath(path));
    QString error;
    EXPECT_FALSE(grid->sortandsave(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(cell(1, Name), u"New"_s); // still in memory, to be saved again
    // The folder must go first, as QFile::rename() does not replace something that already exists.
    ASSERT_TRUE(QDir(path).removeRecursively());
    ASSERT_TRUE(QFile::rename(path + u".kept"_s, path));
    EXPECT_TRUE(grid->sortandsave(&error));
    // 30 sorts before the missing destination, so the new user is stored at index 1.
    EXPECT_EQ(QString::fromStdU16String(stored(1).name), u"New"_s);
}

TEST_F(UsersTable, AFillShowsUsersMergedIntoMemoryAndStationsOfTheFileAsLastSaved) {
    writeusers({anna()});
    load();
    user merged = someone(3, 0x00FFFFFF, u"Downloaded");
    merged.dev = s5;
    merged.cc = 2;
    setup->setuser(3, merged);
    // setuser() changes only the memory; the cells keep their old text until fill().
    EXPECT_TRUE(cell(3, Name).isEmpty());
    grid->fill();
    EXPECT_EQ(cell(3, Name), u"Downloaded"_s);
    EXPECT_EQ(cell(3, Dev), u"Z2 S5"_s);
    // 0x00FFFFFF is a real destination with six digits, not to be confused with the eight of a
    // missing one.
    EXPECT_EQ(cell(3, Dest), u"FFFFFF"_s);
    EXPECT_TRUE(checked(3, Valid));
    // Stations the file no longer lists lose their names at the next fill.
    ASSERT_TRUE(SystemSetupFile::edit(data.dataDir(), [](IniDocument& setup) {
        // The end mark at position 7 cuts the station list short, so S5 of central control 2 is no
        // longer found. fill() reads the list from the file again, without another load().
        setupfile::writedevindex(setup, setupfile::indexEnd.toString(), 7);
    }));
    grid->fill();
    EXPECT_EQ(cell(3, Dev), u"Z??? S5"_s);
}

TEST_F(UsersTable, TheExportTableHoldsTheTitlesAndTheRowsAsShown) {
    writeusers({anna()});
    load();
    const GridTable all = grid->table();
    EXPECT_EQ(all.titles, grid->titles());
    ASSERT_EQ(all.rows.size(), 1024u);
    EXPECT_EQ(all.rows[0][RowNumber].kind, GridCell::Kind::Number);
    EXPECT_EQ(all.rows[0][RowNumber].text, u"1"_s);
    EXPECT_EQ(all.rows[0][Valid].kind, GridCell::Kind::Check);
    EXPECT_TRUE(all.rows[0][Valid].checked);
    EXPECT_EQ(all.rows[0][Name].text, u"Anna"_s);
    EXPECT_FALSE(all.rows[1][Valid].checked);
    EXPECT_EQ(grid->lastvalidrow(), 0);
    // lastvalidrow() gives an index and table() takes a number of rows, hence the one added.
    EXPECT_EQ(grid->table(grid->lastvalidrow() + 1).rows.size(), 1u);
    grid->edittext(40, Name, u"Far"_s);
    // Empty rows in between do not matter; the last valid row counts, wherever it stands.
    EXPECT_EQ(grid->lastvalidrow(), 40);
}

} // namespace
