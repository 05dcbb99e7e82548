/*
 * Saves device trees to the ini-style setup file and loads them back, checking both the text on
 * disk and the rebuilt tree. The fixture parses the file as raw lines instead of asking the
 * loader, so a mistake shared by saving and loading still shows. Some tests build a plant and save
 * it, others write the ini text by hand and load it. Within a test the tree, the scripted dialogs
 * and the data folder are shared, so the order of saves and loads matters. Several cases depend on
 * a save changing an existing file in place and on a load following the index to its first End
 * entry.
 */
#include "apps/setuped/setuptreefile.h"

#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/systemsetupfile.h"
#include "tests/setuped/fullplant.h"
#include "tests/setuped/treefixture.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// GoogleTest makes a new fixture for each test, so a test starts without a setup file until it
// saves one or calls writeSetup.
class SetupTreeFiles : public TreeFixture {
  protected:
    QString setupPath() const { return SystemSetupFile::path(data.dataDir()); }
    // Each call makes a new object on the same folder. A save after a load therefore gets nothing
    // from the loader object; whatever has to survive between the two must be in the tree or in
    // the file.
    SetupTreeFile file() { return SetupTreeFile(data.dataDir(), dialogs, testLanguage()); }

    // The file as ini lines, CR LF ended, with the format entry the suite writes.
    void writeSetup(const QStringList& lines) const {
        QByteArray bytes;
        // The check section is added behind the given lines, so these must open with a section
        // header of their own. Its umlauts and Chinese characters come out right only as UTF-8.
        for (const QString& line :
             lines + QStringList{u"[FormatCheck]"_s, u"TestString=TestString-äöüß-中国"_s})
            bytes += line.toUtf8() + "\r\n";
        placeFile(setupPath(), bytes);
    }

    // Headers in file order with their brackets kept. Splitting at LF leaves the CR on each line,
    // which trimmed() takes off.
    QStringList sectionsInFile() const {
        QStringList names;
        for (const QByteArray& line : fileContent(setupPath()).split('\n'))
            if (line.startsWith('['))
                names.append(QString::fromUtf8(line.trimmed()));
        return names;
    }
    // Gives the entries of one section in file order, without empty lines. A section that is
    // missing and one without entries both give an empty list.
    QStringList linesOf(const QString& section) const {
        QStringList lines;
        bool inside = false;
        for (const QByteArray& raw : fileContent(setupPath()).split('\n')) {
            const QString line = QString::fromUtf8(raw.trimmed());
            if (line.startsWith(u'[')) {
                // Each header switches the state again, so the entries of a section that stood in
                // the file twice would be joined.
                inside = line == u'[' + section + u']';
                continue;
            }
            if (inside && !line.isEmpty())
                lines.append(line);
        }
        return lines;
    }
    // Keys that occur twice stay in the list twice, so a comparison with the expected keys also
    // catches a key written two times.
    QStringList sortedKeysOf(const QString& section) const {
        QStringList keys;
        for (const QString& line : linesOf(section))
            keys.append(line.section(u'=', 0, 0));
        keys.sort();
        return keys;
    }
    // The first matching key wins, and everything behind the first equals sign is the value,
    // further equals signs included. The marker text tells a missing key from one with an empty
    // value.
    QString value(const QString& section, const QString& key) const {
        for (const QString& line : linesOf(section))
            if (line.section(u'=', 0, 0) == key)
                return line.section(u'=', 1);
        return u"<absent>"_s;
    }
    // Sorted, so the tests do not depend on where an entry stands inside the section. The
    // zero-padded numbers make text order equal number order, and Typ comes behind all Dev
    // entries.
    QStringList indexLines() const {
        QStringList lines = linesOf(u"DeviceIndex"_s);
        lines.sort();
        return lines;
    }

    // CC1 with zone 12 and on it a two-way diverter W1 with station S3 on its output 0 (and a
    // placeholder on output 1), and building 2.
    void buildSmallPlant() {
        // The calls depend on each other: every new node takes the place of a free connection of
        // the node before it, so the order is control, zone, diverter, station.
        const SlotIndex zone = addzone(addcc(1), 12);
        const SlotIndex diverter = adddevice(nc(zone), 12, 1);
        const SlotIndex station = adddevice(nc(diverter, 0), 20, 3);
        // The answer has to be queued before newbuilding asks for the number.
        dialogs.answer({"2"});
        ASSERT_TRUE(tree.newbuilding());
        gfxdata drawn{};
        drawn.exist3d = 1;
        drawn.pos3dx = 123;
        // The 3D data is addressed by type and number, not by slot: type 4 with the zone number
        // here, type 20 with the station's slot number below. The record is reused, so exist3d
        // stays 1 for both.
        tree.storegfx(4, 12, drawn);
        drawn.pos3dx = 456;
        tree.storegfx(20, slotnumber(station), drawn);
    }

    TestDataDir data;
};

TEST_F(SetupTreeFiles, SaveListsTheNodesInTreeOrderAndWritesEachAsWhatItIs) {
    // Five nodes get a section: control, zone, diverter, station and building. The root and the
    // placeholder on output 1 get none.
    buildSmallPlant();
    ASSERT_TRUE(file().save(tree));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    EXPECT_FALSE(tree.changed());
    // Depth first: the whole branch of CC1 comes before the building. End takes the number behind
    // the last node, here 6.
    EXPECT_EQ(indexLines(),
              QStringList({u"Dev0001=DevCC01Z000S000"_s, u"Dev0002=DevCC01Z012D254"_s,
                           u"Dev0003=DevCC01Z012W001"_s, u"Dev0004=DevCC01Z012S003"_s,
                           u"Dev0005=DevCC00Z000S002"_s, u"Dev0006=End"_s, u"Typ=1"_s}));
    // No setup file existed before this save, so the check section at the end was written by the
    // save itself.
    EXPECT_EQ(sectionsInFile(),
              QStringList({u"[DeviceIndex]"_s, u"[DevCC01Z000S000]"_s, u"[DevCC01Z012D254]"_s,
                           u"[DevCC01Z012W001]"_s, u"[DevCC01Z012S003]"_s, u"[DevCC00Z000S002]"_s,
                           u"[FormatCheck]"_s}));

    QStringList ccKeys{u"typ"_s,       u"cc"_s,        u"digits"_s,     u"tranfra"_s,
                       u"menulang"_s,  u"statlang"_s,  u"powermax"_s,   u"emptymode"_s,
                       u"relaisdev"_s, u"relaisaks"_s, u"masterccrs"_s, u"rssb"_s,
                       u"alarmrs"_s,   u"alarmrx"_s,   u"feuerrs"_s,    u"feuerrx"_s,
                       u"prtprot"_s,   u"prtendlos"_s, u"prtzeilen"_s,  u"historyon"_s,
                       u"canlong"_s};
    // Adds zone000 to zone015 to the 21 fixed keys, so a control section must have exactly 37
    // keys.
    for (int z = 0; z < 16; ++z)
        ccKeys.append(u"zone%1"_s.arg(z, 3, 10, QLatin1Char('0')));
    ccKeys.sort();
    EXPECT_EQ(sortedKeysOf(u"DevCC01Z000S000"_s), ccKeys);
    EXPECT_EQ(value(u"DevCC01Z000S000"_s, u"typ"_s), u"3"_s);
    EXPECT_EQ(value(u"DevCC01Z000S000"_s, u"cc"_s), u"1"_s);

    EXPECT_EQ(value(u"DevCC01Z012D254"_s, u"typ"_s), u"4"_s);
    EXPECT_EQ(value(u"DevCC01Z012D254"_s, u"zone"_s), u"12"_s);
    EXPECT_EQ(value(u"DevCC01Z012D254"_s, u"pos3dx"_s), u"123"_s);
    EXPECT_EQ(value(u"DevCC01Z012D254"_s, u"exist3d"_s), u"True"_s);

    const QString diverter = u"DevCC01Z012W001"_s;
    // The upper byte is the zone and the lower one the device. Diverter 1 is stored as 1 + 128 =
    // 129, which gives 12 * 256 + 129 = 3201, while the section name keeps the plain number W001.
    EXPECT_EQ(value(diverter, u"devnr"_s), QString::number(12 * 256 + 129));
    EXPECT_EQ(value(diverter, u"typ"_s), u"12"_s);
    // 254 is the device number of the zone root, as in the section name D254.
    EXPECT_EQ(value(diverter, u"devbefore"_s), u"254"_s);
    const QString station = u"DevCC01Z012S003"_s;
    // The parent is named by its stored number, so a station behind diverter 1 has 129 here and
    // not 1. The output it hangs on is in dir.
    EXPECT_EQ(value(station, u"devbefore"_s), u"129"_s);
    EXPECT_EQ(value(station, u"dir"_s), u"0"_s);
    EXPECT_EQ(value(station, u"cc"_s), u"1"_s);
    EXPECT_EQ(value(station, u"pos3dx"_s), u"456"_s);
    EXPECT_EQ(value(u"DevCC00Z000S002"_s, u"typ"_s), u"0"_s);
    // A building belongs to no control and no zone, so its devnr is just its number.
    EXPECT_EQ(value(u"DevCC00Z000S002"_s, u"devnr"_s), u"2"_s);
}

TEST_F(SetupTreeFiles, LoadingTheSavedFileGivesTheSameTree) {
    buildSmallPlant();
    const QString saved = outline();
    ASSERT_TRUE(file().save(tree));

    // A second tree with its own dialogs shows that the file can be loaded without the tree that
    // wrote it, and without a question or an error.
    ScriptedDialogs otherDialogs;
    DeviceTree loaded(otherDialogs, testLanguage());
    ASSERT_TRUE(SetupTreeFile(data.dataDir(), otherDialogs, testLanguage()).load(loaded));
    EXPECT_TRUE(otherDialogs.errors.isEmpty());
    EXPECT_TRUE(otherDialogs.titles.isEmpty());
    // Emptied first, so that the outline compared below can come only from the file.
    tree.beginload();
    ASSERT_TRUE(file().load(tree));
    EXPECT_EQ(outline(), saved);
    EXPECT_EQ(outline(), u"Zelva[CC1[Z12 Root[Z12 W1:0[Z12 S3:0 NC:1]]] Bldg2]"_s);
    EXPECT_FALSE(tree.changed());
    EXPECT_EQ(tree.status(), QString());
    EXPECT_EQ(tree.getgfx(4, 12).pos3dx, 123);
    // The station is looked up by its label, because the load builds the nodes anew and slots from
    // before it need not fit.
    EXPECT_EQ(tree.getgfx(20, slotnumber(slot(u"Z12 S3"_s))).pos3dx, 456);
    EXPECT_EQ(tree.getzone(12).cc, 1);
    EXPECT_EQ(tree.getcc(1).cc, 1);
}

TEST_F(SetupTreeFiles, ANewNodeIsDrawnAndOneTakenOutOfThe3DViewStaysOut) {
    const SlotIndex zone = addzone(addcc(1), 12);
    const SlotIndex station = adddevice(nc(zone), 20, 3);
    // No graphics were stored for the zone, so this 1 is what a new node starts with.
    EXPECT_EQ(tree.getgfx(4, 12).exist3d, 1);
    gfxdata hidden = tree.getgfx(20, slotnumber(station));
    EXPECT_EQ(hidden.exist3d, 1);
    // Only the flag is changed in the record read from the tree; the rest goes back as it was.
    hidden.exist3d = 0;
    tree.storegfx(20, slotnumber(station), hidden);
    ASSERT_TRUE(file().save(tree));
    EXPECT_EQ(value(u"DevCC01Z012S003"_s, u"exist3d"_s), u"False"_s);
    EXPECT_EQ(value(u"DevCC01Z012D254"_s, u"exist3d"_s), u"True"_s);

    tree.beginload();
    ASSERT_TRUE(file().load(tree));
    // If a load treated nodes as new ones, the station would be back at 1 here.
    EXPECT_EQ(tree.getgfx(20, slotnumber(slot(u"Z12 S3"_s))).exist3d, 0);
    EXPECT_EQ(tree.getgfx(4, 12).exist3d, 1);
}

TEST_F(SetupTreeFiles, NodesWithoutTheirParentWaitUnderTheRootAndAreSavedAsWhatTheyAre) {
    // Three nodes lack their parent: station 7 (devnr 1 * 256 + 7 = 263) names device 9, which is
    // not in the file, zone 3 names control 0, and building 4 names a device 5.
    writeSetup({u"[DeviceIndex]"_s,
                u"Typ=1"_s,
                u"Dev0001=DevCC01Z000S000"_s,
                u"Dev0002=DevCC01Z001D254"_s,
                u"Dev0003=DevCC01Z001S007"_s,
                u"Dev0004=DevCC00Z003D254"_s,
                u"Dev0005=DevCC00Z000S004"_s,
                u"Dev0006=End"_s,
                u"[DevCC01Z000S000]"_s,
                u"typ=3"_s,
                u"cc=1"_s,
                u"[DevCC01Z001D254]"_s,
                u"typ=4"_s,
                u"cc=1"_s,
                u"zone=1"_s,
                u"[DevCC01Z001S007]"_s,
                u"typ=20"_s,
                u"cc=1"_s,
                u"devnr=263"_s,
                u"devbefore=9"_s,
                u"dir=0"_s,
                u"[DevCC00Z003D254]"_s,
                u"typ=4"_s,
                u"cc=0"_s,
                u"zone=3"_s,
                u"[DevCC00Z000S004]"_s,
                u"typ=0"_s,
                u"cc=0"_s,
                u"devnr=4"_s,
                u"devbefore=5"_s});
    ASSERT_TRUE(file().load(tree));
    // The nodes without a parent stand directly under the root in index order. The zone without a
    // control is shown there as Zelva[NC].
    EXPECT_EQ(outline(), u"Zelva[CC1[Z1 Root[NC:0]] Z1 S7 Zelva[NC] Bldg4]"_s);
    // Saved into a new file, so that every section comes from the tree.
    ASSERT_TRUE(QFile::remove(setupPath()));
    // Waiting under the root must not change a node's identity: the zone is written as type 4
    // again and not as a root, and the station keeps the parent number it was loaded with.
    ASSERT_TRUE(file().save(tree));
    EXPECT_EQ(indexLines(),
              QStringList({u"Dev0001=DevCC01Z000S000"_s, u"Dev0002=DevCC01Z001D254"_s,
                           u"Dev0003=DevCC01Z001S007"_s, u"Dev0004=DevCC00Z003D254"_s,
                           u"Dev0005=DevCC00Z000S004"_s, u"Dev0006=End"_s, u"Typ=1"_s}));
    EXPECT_EQ(value(u"DevCC01Z001S007"_s, u"typ"_s), u"20"_s);
    EXPECT_EQ(value(u"DevCC01Z001S007"_s, u"devnr"_s), u"263"_s);
    EXPECT_EQ(value(u"DevCC01Z001S007"_s, u"devbefore"_s), u"9"_s);
    EXPECT_EQ(value(u"DevCC00Z003D254"_s, u"typ"_s), u"4"_s);
    EXPECT_EQ(value(u"DevCC00Z000S004"_s, u"typ"_s), u"0"_s);
}

TEST_F(SetupTreeFiles, DevicesThatNameEachOtherAsParentDoNotCloseALoop) {
    // Stations 1 and 2 (devnr 257 and 258) each name the other in devbefore. The index has no Typ
    // entry here, and the load succeeds all the same.
    writeSetup({u"[DeviceIndex]"_s,
                u"Dev0001=DevCC01Z000S000"_s,
                u"Dev0002=DevCC01Z001D254"_s,
                u"Dev0003=DevCC01Z001S001"_s,
                u"Dev0004=DevCC01Z001S002"_s,
                u"Dev0005=End"_s,
                u"[DevCC01Z000S000]"_s,
                u"typ=3"_s,
                u"cc=1"_s,
                u"[DevCC01Z001D254]"_s,
                u"typ=4"_s,
                u"cc=1"_s,
                u"zone=1"_s,
                u"[DevCC01Z001S001]"_s,
                u"typ=23"_s,
                u"cc=1"_s,
                u"devnr=257"_s,
                u"devbefore=2"_s,
                u"dir=0"_s,
                u"[DevCC01Z001S002]"_s,
                u"typ=23"_s,
                u"cc=1"_s,
                u"devnr=258"_s,
                u"devbefore=1"_s,
                u"dir=0"_s});
    ASSERT_TRUE(file().load(tree));
    // Station 1 is hung on station 2. Hanging station 2 on station 1 as well would cut both off
    // from the root in a circle, so station 2 stays under the root.
    EXPECT_EQ(outline(), u"Zelva[CC1[Z1 Root[NC:0]] Z1 S2[Z1 S1[NC:0]]]"_s);
    // Root, control, zone, two stations and the two placeholders make 7, so no node was lost or
    // made twice.
    EXPECT_EQ(tree.nodecount(), 7);
}

TEST_F(SetupTreeFiles, ADeletedDeviceLeavesItsSectionButNotTheIndex) {
    buildSmallPlant();
    ASSERT_TRUE(file().save(tree));
    ASSERT_TRUE(tree.deletedevice(slot(u"Z12 S3"_s)));
    ASSERT_TRUE(file().save(tree));
    EXPECT_FALSE(indexLines().join(u' ').contains(u"DevCC01Z012S003"_s));
    // The section survives because a save does not remove old sections. The index alone decides
    // which devices are loaded, so the station stays away after the next load.
    EXPECT_EQ(value(u"DevCC01Z012S003"_s, u"typ"_s), u"20"_s);
    ASSERT_TRUE(file().load(tree));
    EXPECT_EQ(outline(), u"Zelva[CC1[Z12 Root[Z12 W1:0[NC:0 NC:1]]] Bldg2]"_s);
}

TEST_F(SetupTreeFiles, AnEmptiedTreeEndsTheIndexAtOnce) {
    buildSmallPlant();
    ASSERT_TRUE(file().save(tree));
    // Empties the tree, so the second save has no node to list.
    tree.beginload();
    ASSERT_TRUE(file().save(tree));
    // Just the first entry is overwritten, with End; the numbers 2 to 6 are left from the earlier
    // save. They have no effect, since reading stops at the first End.
    EXPECT_EQ(indexLines(),
              QStringList({u"Dev0001=End"_s, u"Dev0002=DevCC01Z012D254"_s,
                           u"Dev0003=DevCC01Z012W001"_s, u"Dev0004=DevCC01Z012S003"_s,
                           u"Dev0005=DevCC00Z000S002"_s, u"Dev0006=End"_s, u"Typ=1"_s}));
    ASSERT_TRUE(file().load(tree));
    EXPECT_EQ(outline(), u"Zelva"_s);
}

TEST_F(SetupTreeFiles, AClashInTheFileKeepsTheStoredNumbersAndRefusesTheSave) {
    // Station number 5 exists in zone 1 (devnr 256 + 5 = 261) and in zone 2 (512 + 5 = 517). Both
    // name 254 as parent, and the zone in the upper byte decides which zone root is meant.
    const QStringList lines{u"[DeviceIndex]"_s,
                            u"Dev0001=DevCC01Z000S000"_s,
                            u"Dev0002=DevCC01Z001D254"_s,
                            u"Dev0003=DevCC01Z001S005"_s,
                            u"Dev0004=DevCC01Z002D254"_s,
                            u"Dev0005=DevCC01Z002S005"_s,
                            u"Dev0006=End"_s,
                            u"[DevCC01Z000S000]"_s,
                            u"typ=3"_s,
                            u"cc=1"_s,
                            u"[DevCC01Z001D254]"_s,
                            u"typ=4"_s,
                            u"cc=1"_s,
                            u"zone=1"_s,
                            u"[DevCC01Z001S005]"_s,
                            u"typ=20"_s,
                            u"cc=1"_s,
                            u"devnr=261"_s,
                            u"devbefore=254"_s,
                            u"[DevCC01Z002D254]"_s,
                            u"typ=4"_s,
                            u"cc=1"_s,
                            u"zone=2"_s,
                            u"[DevCC01Z002S005]"_s,
                            u"typ=20"_s,
                            u"cc=1"_s,
                            u"devnr=517"_s,
                            u"devbefore=254"_s};
    writeSetup(lines);
    const QByteArray before = fileContent(setupPath());
    ASSERT_TRUE(file().load(tree));
    EXPECT_TRUE(dialogs.titles.isEmpty());
    // The load does not renumber and opens no dialog; the clash shows in the status, and both
    // stations keep their places so that the user can resolve it.
    EXPECT_EQ(tree.status(), u"Number used twice: Z1 S5, Z2 S5"_s);
    EXPECT_EQ(outline(), u"Zelva[CC1[Z1 Root[Z1 S5] Z2 Root[Z2 S5]]]"_s);
    EXPECT_FALSE(file().save(tree));
    EXPECT_EQ(dialogs.errors, QStringList{u"Not saved, number used twice: Z1 S5, Z2 S5"_s});
    // The refusal comes before anything is written, so the file is the same byte for byte.
    EXPECT_EQ(fileContent(setupPath()), before);
}

TEST_F(SetupTreeFiles, AFileThatCannotBeReadLeavesTheTreeAsItWas) {
    buildSmallPlant();
    const QString before = outline();
    // A folder of that name can be neither read nor written as a file, so one obstacle makes both
    // the load and the save fail.
    ASSERT_TRUE(QDir().mkpath(setupPath())); // a folder where the file should be
    EXPECT_FALSE(file().load(tree));
    EXPECT_EQ(outline(), before);
    // A failed load must not clear the flag, or the unsaved plant would count as saved.
    EXPECT_TRUE(tree.changed());
    ASSERT_EQ(dialogs.errors.size(), 1);
    // Just the start of the message is compared, which leaves the wording of the reason open.
    EXPECT_TRUE(dialogs.errors.front().startsWith(u"The setup could not be loaded: "_s));

    EXPECT_FALSE(file().save(tree));
    ASSERT_EQ(dialogs.errors.size(), 2);
    EXPECT_TRUE(dialogs.errors.back().startsWith(u"The setup could not be saved: "_s));
    EXPECT_TRUE(tree.changed());
}

TEST_F(SetupTreeFiles, ASaveIntoAMissingFolderFailsVisibly) {
    buildSmallPlant();
    SetupTreeFile nowhere(data.root() + u"gone/"_s, dialogs, testLanguage());
    EXPECT_FALSE(nowhere.save(tree));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.front().startsWith(u"The setup could not be saved: "_s));
    EXPECT_TRUE(tree.changed());
    SetupTreeFile none(u"none"_s, dialogs, testLanguage());
    // Here the folder itself is absent, and the load reports an error. With the folder there and
    // just the file absent, a load succeeds with an empty tree.
    EXPECT_FALSE(none.load(tree));
    EXPECT_EQ(dialogs.errors.size(), 2);
}

TEST_F(SetupTreeFiles, AFullTreeIsSavedAndLoadedAndOneMoreDeviceIsKeptInTheFile) {
    fullplant::load(tree);
    // The plant must use every slot and have no clash: a free slot would take the extra device
    // below, and a clash would refuse the save.
    ASSERT_EQ(tree.freeslots(), 0);
    ASSERT_TRUE(tree.clashes().empty());
    const QString full = outline();
    EXPECT_FALSE(full.contains(u"NC"_s));
    ASSERT_TRUE(file().save(tree));

    tree.beginload();
    ASSERT_TRUE(file().load(tree));
    EXPECT_EQ(tree.nodecount(), slotCount);
    EXPECT_EQ(outline(), full);
    EXPECT_TRUE(dialogs.errors.isEmpty());

    // One more device at the end of the first chain.
    const QString extra = setupfile::sectionname(1, 1, 113);
    // The root has no section, so a full tree fills the entries 1 to slotCount - 1 and its End
    // stands at slotCount. The extra device is put in that place, where a load reaches it.
    ASSERT_TRUE(SystemSetupFile::edit(data.dataDir(), [&](IniDocument& setup) {
        zvdevice d{};
        d.cc = 1;
        d.devnr = makeDeviceId(1, 113);
        d.typ = 20;
        d.devbefore = 112;
        setupfile::writedevice(setup, d);
        setupfile::writedevindex(setup, extra, slotCount);
    }));
    ASSERT_TRUE(file().load(tree));
    EXPECT_EQ(dialogs.errors, QStringList{u"Not loaded, kept in the file: "_s + extra});
    // The device that found no slot changes nothing in the rest of the tree.
    EXPECT_EQ(outline(), full);
    ASSERT_TRUE(file().save(tree));
    // The device is listed behind the tree's own entries, and End moves up by one. The number is
    // inserted without padding, which fits the index keys only while slotCount has at least four
    // digits.
    EXPECT_TRUE(indexLines().contains(u"Dev%1=%2"_s.arg(slotCount).arg(extra)));
    EXPECT_TRUE(indexLines().contains(u"Dev%1=End"_s.arg(slotCount + 1)));
}

TEST_F(SetupTreeFiles, SectionsTheTreeCannotTakeAreNamedAndKept) {
    // Two entries cannot become nodes: control 17 has a section but is not accepted, and station 1
    // of zone 4 is in the index without a section.
    writeSetup({u"[DeviceIndex]"_s, u"Dev0001=DevCC17Z000S000"_s, u"Dev0002=DevCC01Z000S000"_s,
                u"Dev0003=DevCC01Z004S001"_s, u"Dev0004=End"_s, u"[DevCC17Z000S000]"_s, u"typ=3"_s,
                u"cc=17"_s, u"[DevCC01Z000S000]"_s, u"typ=3"_s, u"cc=1"_s});
    ASSERT_TRUE(file().load(tree));
    EXPECT_EQ(dialogs.errors,
              QStringList{u"Not loaded, kept in the file: DevCC17Z000S000, DevCC01Z004S001"_s});
    EXPECT_EQ(outline(), u"Zelva[CC1]"_s);
    ASSERT_TRUE(file().save(tree));
    // The tree's own nodes come first and the kept names follow in their old order, so CC01 moves
    // from entry 2 to entry 1. Typ is added by the save.
    EXPECT_EQ(indexLines(),
              QStringList({u"Dev0001=DevCC01Z000S000"_s, u"Dev0002=DevCC17Z000S000"_s,
                           u"Dev0003=DevCC01Z004S001"_s, u"Dev0004=End"_s, u"Typ=1"_s}));
}

TEST_F(SetupTreeFiles, AMissingFileGivesTheRootAlone) {
    buildSmallPlant();
    // The load replaces the plant built before without a call of beginload. A missing file is not
    // an error, and the load does not create one.
    ASSERT_TRUE(file().load(tree));
    EXPECT_EQ(outline(), u"Zelva"_s);
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_FALSE(QFile::exists(setupPath()));
}

} // namespace
