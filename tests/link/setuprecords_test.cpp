/*
 * Checks that central control, zone, device, drawing and user records pass between memory and the
 * sections of the setup file without loss. A test fills a record or a section with known values,
 * runs the reader or writer on the document of a SetupPlant, and compares the whole record or the
 * keys. Readers and writers work on the document in memory; only savedKeys and savedLines save it
 * and look at the file. Absent keys read as defaults, mostly 255 in every byte, so expected
 * records start from such a fill and then name their exceptions.
 */
#include "shared/link/setupccrecords.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupgfxrecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/setupuserrecord.h"
#include "shared/link/systemsetupfile.h"

#include "tests/link/setuptestfiles.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace setupfile;

namespace {

// With a fill of 255 a field of several bytes reads as -1 when signed and 65535 when it is an
// unsigned 16-bit one, which is how the wider defaults arise. Record has to be a plain struct, as
// its bytes are overwritten directly.
template <typename Record> Record filled(uint8_t fill) {
    Record record;
    std::memset(&record, fill, sizeof record);
    return record;
}

// Every byte a different value, so that a field read from or written to another field's place
// shows.
template <typename Record> Record patterned() {
    Record record;
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    // 7 is odd, so the values repeat only after 256 bytes: bytes 0, 1 and 2 hold 3, 10 and 17, and
    // byte 256 holds 3 again.
    for (size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return record;
}

// Spare bytes count too. A test has to set them in its expected record to what the reader fills
// in, since they have no key that could bring them back.
template <typename Record> bool sameBytes(const Record& a, const Record& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The file of a test plant, opened: records are written into it and saved to see the keys.
struct SetupPlant {
    // Declared before the file, whose initializer asks it for the data directory; members are
    // built in this order and destroyed in reverse.
    TestDataDir dir;
    SystemSetupFile file{dir.dataDir()};

    // Without lines no file is written and opening finds it missing, which leaves an empty
    // document that can still be saved. Lines have to be on disk before the opening, because they
    // are read only there.
    explicit SetupPlant(const QByteArray& lines = {}) {
        if (!lines.isEmpty())
            writeSetupFile(dir, lines);
        file.opensetup();
    }
    IniDocument& setup() { return file.document(); }
    // Saves first, so the keys are those that reached the disk. They are sorted because the tests
    // check which keys exist, not their order; compare with a list that went through sorted().
    QList<QByteArray> savedKeys(const QByteArray& section) {
        EXPECT_TRUE(file.savesetup()) << file.lasterror().toStdString();
        QList<QByteArray> keys = sectionKeys(file.path(), section);
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // Keeps the order of the file and gives whole lines, for checks of how a value is spelled.
    QList<QByteArray> savedLines(const QByteArray& section) {
        EXPECT_TRUE(file.savesetup()) << file.lasterror().toStdString();
        return sectionLines(file.path(), section);
    }
};

QList<QByteArray> sorted(QList<QByteArray> list) {
    std::sort(list.begin(), list.end());
    return list;
}

QString value(const IniDocument& setup, const QString& section, const char* key) {
    // The fallback text is no value a writer produces, so a key that is absent can be told from
    // one that is empty.
    return setup.readString(section, QString::fromLatin1(key), QStringLiteral("<absent>"));
}

} // namespace

TEST(CcRecord, SectionWithOnlyItsNumberReadsEveryDefault) {
    SetupPlant plant("[DevCC07Z000S000]\ncc=7\n");
    // The exceptions are the fields whose default is not 255. typ is 3 although the section has no
    // such key.
    auto expected = filled<zvCC>(255);
    expected.typ = 3;
    expected.cc = 7;
    expected.digits = 6;
    expected.statlang = 0;
    expected.powermax = 0;
    expected.alarmrs = 0;
    expected.feuerrs = 0;
    const zvCC read = readcc(plant.setup(), QStringLiteral("DevCC07Z000S000"));
    EXPECT_TRUE(sameBytes(read, expected));
    EXPECT_EQ(read.digits, 6);
    EXPECT_EQ(read.zone[15], 255);
}

TEST(CcRecord, WriterSetsEveryKeyButStatbyccWhichKeepsTheFilesValue) {
    SetupPlant plant("[DevCC05Z000S000]\nstatbycc=9\n");
    // The section is named from the record itself, so cc has to be 5 to meet the section that
    // already holds statbycc.
    auto record = patterned<zvCC>();
    record.cc = 5;
    record.statbycc = 200;
    writecc(plant.setup(), record);

    const zvCC read = readcc(plant.setup(), QStringLiteral("DevCC05Z000S000"));
    // These are the fields that do not simply echo the record: statbycc keeps the file's 9 instead
    // of 200, spare18 has no key and reads 255, and typ is 3 for this kind of section.
    auto expected = record;
    expected.typ = 3;
    expected.spare18 = 255;
    expected.statbycc = 9;
    EXPECT_TRUE(sameBytes(read, expected));
    // statbycc is in the list only because the file had it from the start.
    EXPECT_EQ(plant.savedKeys("DevCC05Z000S000"),
              sorted({"typ",       "cc",        "zone000",    "zone001",   "zone002",   "zone003",
                      "zone004",   "zone005",   "zone006",    "zone007",   "zone008",   "zone009",
                      "zone010",   "zone011",   "zone012",    "zone013",   "zone014",   "zone015",
                      "digits",    "tranfra",   "menulang",   "statlang",  "powermax",  "emptymode",
                      "relaisdev", "relaisaks", "masterccrs", "rssb",      "alarmrs",   "alarmrx",
                      "feuerrs",   "feuerrx",   "prtprot",    "prtendlos", "prtzeilen", "historyon",
                      "canlong",   "statbycc"}));
    EXPECT_EQ(value(plant.setup(), QStringLiteral("DevCC05Z000S000"), "statbycc"),
              QStringLiteral("9"));
    EXPECT_EQ(value(plant.setup(), QStringLiteral("DevCC05Z000S000"), "zone003"),
              QString::number(record.zone[3]));
}

TEST(ZoneRecord, EmptySectionReadsEveryDefault) {
    SetupPlant plant;
    auto expected = filled<zvZone>(255);
    expected.typ = 4;
    // These times are 32 bits wide, so the fill of 255 would make them -1. Their default is 65535
    // and has to be set one by one, unlike lumpdest, where -1 is right.
    for (int32_t* time :
         {&expected.blowernachlzeit, &expected.blowernachlzeit1, &expected.blowerauszeit,
          &expected.blowerauszeit1, &expected.rauszeit, &expected.suchzeit})
        *time = 65535;
    const zvZone read = readzone(plant.setup(), QStringLiteral("DevCC05Z012D254"));
    EXPECT_TRUE(sameBytes(read, expected));
    EXPECT_EQ(read.lumpdest, -1);
    EXPECT_EQ(read.suchzeit, 65535);
}

TEST(ZoneRecord, BlowerFieldsInterleavedAndDestinationsInHexadecimal) {
    SetupPlant plant;
    auto record = patterned<zvZone>();
    // cc and zone name the section, with 254 as the number of the zone itself: 5 and 12 give
    // DevCC05Z012D254.
    record.cc = 5;
    record.zone = 12;
    record.lumpdest = 0x123456;
    writezone(plant.setup(), record);

    const QString section = QStringLiteral("DevCC05Z012D254");
    EXPECT_EQ(value(plant.setup(), section, "typ"), QStringLiteral("4"));
    // Padded to eight digits, so 0x123456 gets two leading zeros.
    EXPECT_EQ(value(plant.setup(), section, "lumpdest"), QStringLiteral("0x00123456"));
    // Blower 2's device is the byte behind blower 1's type, its after-run time the word behind
    // blower 1's.
    EXPECT_EQ(value(plant.setup(), section, "blowerdev1"),
              QString::number(reinterpret_cast<const uint8_t*>(&record)[8]));
    EXPECT_EQ(value(plant.setup(), section, "blowernachlzeit1"),
              QString::number(record.blowernachlzeit1));
    // The spare bytes have no key and come back as 255, not with their pattern values.
    auto expected = record;
    expected.typ = 4;
    expected.spare23 = 255;
    expected.spare75 = 255;
    EXPECT_TRUE(sameBytes(readzone(plant.setup(), section), expected));
}

TEST(ZoneRecord, WithoutSecondBlowerItsKeysAreNotWrittenButOldOnesStay) {
    SetupPlant plant("[DevCC05Z012D254]\nblowerdev1=3\n");
    auto record = patterned<zvZone>();
    record.cc = 5;
    record.zone = 12;
    // 255 stands for no second blower, and the writer then leaves out that blower's keys.
    record.blowertyp1 = 255;
    writezone(plant.setup(), record);

    const QList<QByteArray> keys = plant.savedKeys("DevCC05Z012D254");
    for (const char* key :
         {"blowertyp1", "blowerGU1", "blowercap1", "phasenwd1", "speed1", "blowerMZ1",
          "blowermotnr1", "frequenz1", "blowernachlzeit1", "blowerauszeit1"})
        EXPECT_FALSE(keys.contains(key)) << key;
    EXPECT_TRUE(keys.contains("blowertyp"));
    // Ends in 1 as well but does not belong to the second blower, so it has to be written.
    EXPECT_TRUE(keys.contains("fixdest1"));
    const zvZone read = readzone(plant.setup(), QStringLiteral("DevCC05Z012D254"));
    // The old key stays in the file and is read again, although the record held another value. The
    // second blower's absent keys read as their defaults.
    EXPECT_EQ(read.blowerdev1, 3);
    EXPECT_EQ(read.blowertyp1, 255);
    EXPECT_EQ(read.blowerauszeit1, 65535);
}

TEST(DeviceRecord, SectionWithOnlyDevnrAndTypReadsEveryDefault) {
    SetupPlant plant("[DevCC05Z012S003]\ndevnr=3075\ntyp=20\n");
    const zvdevice read = readdevice(plant.setup(), QStringLiteral("DevCC05Z012S003"));
    // 3075 is 12 * 256 + 3: the high byte is the zone and the low byte the number, matching
    // Z012S003.
    EXPECT_EQ(read.devnr, 0x0C03);
    EXPECT_EQ(read.typ, 20);
    EXPECT_EQ(read.sendfast, 1);
    EXPECT_EQ(read.recfast, 1);
    for (int32_t shortDial : read.kurzwahl)
        EXPECT_EQ(shortDial, -1);
    EXPECT_EQ(read.defkurzwahl, -1);
    EXPECT_EQ(read.umldest, -1);
    EXPECT_EQ(read.version, -1);
    EXPECT_EQ(read.dist, 65535);
    for (uint16_t delay : read.RSBdelay)
        EXPECT_EQ(delay, 65535);
    EXPECT_EQ(read.tbhsoll, 65535);
    // Everything else, spare bytes included, reads 255 in every byte.
    auto expected = filled<zvdevice>(255);
    expected.devnr = 0x0C03;
    expected.typ = 20;
    expected.sendfast = 1;
    expected.recfast = 1;
    EXPECT_TRUE(sameBytes(read, expected));
}

// Without a `cc` key the device's central control reads 255, which names its section.
TEST(DeviceRecord, WritingBackLeavesAbsentShortDialAndMotorKeysAbsent) {
    SetupPlant plant("[DevCC255Z012S003]\ndevnr=3075\ntyp=20\n");
    const QString section = QStringLiteral("DevCC255Z012S003");
    // Reading fills in defaults for all the absent keys, and the writer stores most of them. The
    // short dial and motor keys are the exception: a default is not written where the file has no
    // key.
    writedevice(plant.setup(), readdevice(plant.setup(), section));

    QList<QByteArray> expected = {
        "cc",          "devnr",       "typ",         "cctyp",        "devbefore",  "dir",
        "homepos",     "traffic",     "equiped",     "oben",         "dist",       "sendrfid",
        "defkurzwahl", "brakedev",    "neighbordev", "neighborzone", "slots",      "umlgrund",
        "umldest",     "kv",          "aks",         "recrfid",      "returntime", "userstate",
        "recsecmode",  "recsecakt",   "gruppe",      "sendfast",     "recfast",    "sprio",
        "rprio",       "wendedev",    "saugrs",      "blasrs",       "errorstrat", "NT",
        "emptydev",    "ventilation", "tbhsoll",     "version"};
    // These keys exist once per slot, with the slot number at the end: dial0, dial1 and dial2.
    for (const char* slotKey :
         {"sendcmd", "dial", "RSBdelay", "brakeswitch", "sendsecmode", "sendsecakt"}) {
        for (int slot = 0; slot < 3; ++slot)
            expected.append(QByteArray(slotKey) + QByteArray::number(slot));
    }
    EXPECT_EQ(plant.savedKeys("DevCC255Z012S003"), sorted(expected));
    const QList<QByteArray> lines = plant.savedLines("DevCC255Z012S003");
    // The same -1 is spelled in two ways: defkurzwahl is decimal, while umldest and version are
    // hexadecimal with all 32 bits.
    for (const char* line :
         {"devnr=3075", "typ=20", "cc=255", "dist=65535", "RSBdelay0=65535", "defkurzwahl=-1",
          "umldest=0xFFFFFFFF", "version=0xFFFFFFFF", "sendfast=1", "tbhsoll=65535"})
        EXPECT_TRUE(lines.contains(line)) << line;
}

TEST(DeviceRecord, ShortDialAndMotorKeysAreWrittenOnceTheyChange) {
    SetupPlant plant("[DevCC255Z012S003]\ndevnr=3075\ntyp=20\n");
    const QString section = QStringLiteral("DevCC255Z012S003");
    zvdevice record = readdevice(plant.setup(), section);
    record.kurzwahl[3] = 5;
    // The key carries both indexes, row first, so [1][2] becomes motpar12. Its neighbour motpar13
    // still holds the default and stays absent.
    record.motpar[1][2] = 7;
    writedevice(plant.setup(), record);
    EXPECT_EQ(value(plant.setup(), section, "kurzwahl3"), QStringLiteral("0x00000005"));
    EXPECT_EQ(value(plant.setup(), section, "motpar12"), QStringLiteral("7"));
    EXPECT_EQ(value(plant.setup(), section, "kurzwahl4"), QStringLiteral("<absent>"));
    EXPECT_EQ(value(plant.setup(), section, "motpar13"), QStringLiteral("<absent>"));

    // Back at the default, but the keys are in the file by now. They have to be overwritten, or
    // the old 5 and 7 would be read the next time.
    record.kurzwahl[3] = -1;
    record.motpar[1][2] = 255;
    writedevice(plant.setup(), record);
    EXPECT_EQ(value(plant.setup(), section, "kurzwahl3"), QStringLiteral("0xFFFFFFFF"));
    EXPECT_EQ(value(plant.setup(), section, "motpar12"), QStringLiteral("255"));
}

TEST(DeviceRecord, FastFlagsReadAnyNonZeroValueAsOne) {
    SetupPlant plant("[DevCC05Z012S003]\nsendfast=7\nrecfast=0\n");
    const zvdevice read = readdevice(plant.setup(), QStringLiteral("DevCC05Z012S003"));
    EXPECT_EQ(read.sendfast, 1);
    EXPECT_EQ(read.recfast, 0);
}

TEST(DeviceRecord, EveryFieldComesBackFromTheSectionOfItsIdAndCc) {
    SetupPlant plant;
    auto record = patterned<zvdevice>();
    record.cc = 5;
    // The low byte 0x83 has the top bit set and 3 below it, the high byte 0x0C is zone 12;
    // together with cc 5 this names DevCC05Z012W003.
    record.devnr = 0x0C83; // a diverter
    // The flags read back as 0 or 1 only, so a pattern value would not survive the round trip.
    record.sendfast = 1;
    record.recfast = 0;
    writedevice(plant.setup(), record);

    auto expected = record;
    for (uint8_t* spare :
         {&expected.spare11, &expected.spare23, &expected.spare83, &expected.spare141})
        *spare = 255;
    for (const auto& [spares, size] :
         {std::pair<uint8_t*, size_t>{expected.spare14, sizeof expected.spare14},
          {expected.spare144, sizeof expected.spare144},
          {expected.spare149, sizeof expected.spare149},
          {expected.spare156, sizeof expected.spare156}})
        std::memset(spares, 255, size);
    EXPECT_TRUE(sameBytes(readdevice(plant.setup(), QStringLiteral("DevCC05Z012W003")), expected));
    // The unsigned cast turns a negative destination into its eight hexadecimal digits instead of
    // a number with a sign.
    const QString hex = QString::number(static_cast<uint32_t>(record.umldest), 16)
                            .toUpper()
                            .rightJustified(8, u'0');
    EXPECT_EQ(value(plant.setup(), QStringLiteral("DevCC05Z012W003"), "umldest"),
              QStringLiteral("0x") + hex);
}

TEST(GfxRecord, SectionWithoutAny3DKeyReadsAsNotDrawnWithTheDefaultPositions) {
    SetupPlant plant("[DevCC05Z012S003]\ntyp=20\n");
    // Unlike the other records this one defaults to zero, spare bytes included; only the three
    // positions and tagposx have values of their own.
    auto expected = filled<gfxdata>(0);
    expected.pos3dx = expected.pos3dy = expected.pos3dz = 10;
    expected.tagposx = -5;
    const gfxdata read = readgfx(plant.setup(), QStringLiteral("DevCC05Z012S003"));
    EXPECT_TRUE(sameBytes(read, expected));
    EXPECT_EQ(read.exist3d, 0);
    EXPECT_EQ(read.gfxname[0], 0);
}

TEST(GfxRecord, EveryFieldComesBackAsWrittenTheDrawnFlagToo) {
    const QString name = QStringLiteral("Labor Süd 中");
    const QString section = QStringLiteral("DevCC05Z012S003");
    for (const uint8_t drawn : {uint8_t{0}, uint8_t{1}}) {
        // A new plant for each pass, so that the second one cannot read keys left by the first.
        SetupPlant plant;
        auto record = patterned<gfxdata>();
        record.exist3d = drawn;
        record.useBMP = 1;
        record.useName = 0;
        // Cleared first, so that everything behind the copied name is zero. The 11 characters take
        // 22 bytes, and what follows ends the text and has to match in the byte comparison.
        std::memset(record.gfxname, 0, sizeof record.gfxname);
        std::memcpy(record.gfxname, name.utf16(), sizeof(char16_t) * name.size());
        std::memset(record.spare418, 0, sizeof record.spare418);
        writegfx(plant.setup(), section, record);

        // The flag is stored as a word, not as the number the record holds.
        EXPECT_EQ(value(plant.setup(), section, "exist3d"),
                  drawn ? QStringLiteral("True") : QStringLiteral("False"));
        EXPECT_EQ(value(plant.setup(), section, "gfxname"), name);
        EXPECT_TRUE(sameBytes(readgfx(plant.setup(), section), record)) << int{drawn};
    }
}

TEST(GfxRecord, NameKeepsItsFirst30Characters) {
    // The emoji takes two UTF-16 units, the 30th and 31st. A cut after 30 would leave half of it,
    // so the reader stops at 29; the plain text of 40 is cut at exactly 30.
    const QString forty = QStringLiteral("0123456789").repeated(4);
    const QString pairAtTheCut = QStringLiteral("x").repeated(29) + QStringLiteral("😀");
    struct Case {
        QString stored;
        QString read;
    };
    for (const Case& c : {Case{forty, forty.left(30)}, Case{pairAtTheCut, pairAtTheCut.left(29)},
                          Case{QStringLiteral("kurz"), QStringLiteral("kurz")}}) {
        SetupPlant plant("[DevCC05Z012S003]\ngfxname=" + c.stored.toUtf8() + "\n");
        const gfxdata read = readgfx(plant.setup(), QStringLiteral("DevCC05Z012S003"));
        EXPECT_EQ(QString::fromUtf16(read.gfxname), c.read) << c.stored.toStdString();
    }
}

TEST(GfxRecord, LastWaypointsZLiesAtOffset204) {
    SetupPlant plant("[DevCC05Z012S003]\nwpz15=77\n");
    const gfxdata read = readgfx(plant.setup(), QStringLiteral("DevCC05Z012S003"));
    int32_t atOffset = 0;
    // Fetched by offset instead of by member name, so the key wpz15 and the layout of the record
    // are checked together. The copy also avoids an access through a pointer of another type.
    std::memcpy(&atOffset, reinterpret_cast<const char*>(&read) + 204, sizeof atOffset);
    EXPECT_EQ(atOffset, 77);
}

TEST(UserRecord, ReadTellsAbsentAndInvalidUsersApart) {
    struct Case {
        const char* name;
        QByteArray file;
        uint16_t asked;
        bool result;
        uint16_t usrnr;
    };
    // The result tells whether the section belongs to the number asked for, not whether the user
    // is valid: the last case succeeds with valid still false. On failure usrnr holds what was
    // found, 13 for the wrong number and 65535 for no section.
    const Case cases[] = {
        {"section says another number", "[user12]\nusrnr=13\nvalid=True\nname=Anna\n", 12, false,
         13},
        {"no section", "[user11]\nusrnr=11\n", 12, false, 65535},
        {"only its number", "[user5]\nusrnr=5\n", 5, true, 5},
    };
    for (const Case& c : cases) {
        SetupPlant plant(c.file);
        user record = defaultuser(c.asked);
        // Set beforehand so that a reader that leaves the name alone can be told from one that
        // stores an empty default.
        record.name = u"before";
        EXPECT_EQ(readuser(plant.setup(), record), c.result) << c.name;
        EXPECT_EQ(record.usrnr, c.usrnr) << c.name;
        EXPECT_FALSE(record.valid) << c.name;
        // An absent user keeps what the record held; one that is there reads its defaults.
        EXPECT_EQ(record.name, c.result ? u"" : u"before") << c.name;
        if (c.result) {
            EXPECT_EQ(record.dev, 0);
            EXPECT_EQ(record.dest, -1);
            EXPECT_EQ(record.access, 65535);
            EXPECT_EQ(record.sendemail, 0);
        }
    }
}

TEST(UserRecord, InvalidUserIsWrittenOnlyIntoASectionThatWasWrittenBefore) {
    SetupPlant plant("[user8]\nusrnr=8\nexists=True\nvalid=True\n");
    user seven = defaultuser(7);
    seven.name = u"Gone";
    writeuser(plant.setup(), seven);
    // A user that is not valid gets no section if the file has none, so unused numbers do not fill
    // the file.
    EXPECT_EQ(plant.setup().findSection(QStringLiteral("user7")), -1);

    // Here the section exists and says valid=True. Skipping the write would leave the user valid
    // in the file, so the whole record is stored with valid=False.
    user eight = defaultuser(8);
    eight.name = u"Gone";
    writeuser(plant.setup(), eight);
    EXPECT_EQ(
        plant.savedKeys("user8"),
        sorted({"usrnr", "dest",      "dev",       "name",      "access", "group",     "mz",
                "mzdev", "umlgrund",  "umlziel",   "destgroup", "aktiv",  "valid",     "exists",
                "cc",    "destspeed", "destprio",  "secrec",    "mzstop", "mzstopdev", "phone",
                "email", "comment",   "sendemail", "pager",     "pagernr"}));
    EXPECT_EQ(value(plant.setup(), QStringLiteral("user8"), "valid"), QStringLiteral("False"));
    EXPECT_EQ(value(plant.setup(), QStringLiteral("user8"), "name"), QStringLiteral("Gone"));
}

TEST(UserRecord, EveryFieldComesBackAndTextsKeepTheirFirst30Characters) {
    SetupPlant plant;
    const std::u16string name = u"Abteilung Radiologie, 3. Stock Süd!";
    ASSERT_EQ(name.size(), 35u);
    // Longer than 30 on purpose: the pager number is not cut, unlike name and comment.
    const std::u16string pagernr = std::u16string(40, u'7');
    const user record{.usrnr = 42,
                      .dest = 0x1234,
                      .dev = 0x0C03,
                      .cc = 5,
                      .name = name,
                      .phone = u"+49 30 1234",
                      .email = u"radiologie@example.org",
                      .comment = name,
                      .access = 4711,
                      .group = 7,
                      .mz = 3,
                      .mzdev = 0x0C04,
                      .umlgrund = 64,
                      .umlziel = static_cast<int32_t>(0xFD00C005),
                      .destgroup = 2,
                      .aktiv = true,
                      .valid = true,
                      .destspeed = 1,
                      .destprio = 4,
                      .secrec = 6,
                      .mzstop = 8,
                      .mzstopdev = 0x0C05,
                      .sendemail = 1,
                      .pager = 1,
                      .pagernr = pagernr};
    // The plant is empty, so the section is created only because the record is valid.
    writeuser(plant.setup(), record);
    // The file takes all 35 characters of the name; the cut to 30 happens on reading, as the
    // expected record below shows.
    EXPECT_EQ(value(plant.setup(), QStringLiteral("user42"), "name"),
              QString::fromStdU16String(name));
    EXPECT_EQ(value(plant.setup(), QStringLiteral("user42"), "dest"), QStringLiteral("0x00001234"));
    EXPECT_EQ(value(plant.setup(), QStringLiteral("user42"), "umlziel"),
              QStringLiteral("0xFD00C005"));

    user read = defaultuser(42);
    ASSERT_TRUE(readuser(plant.setup(), read));
    user expected = record;
    expected.name = name.substr(0, 30);
    expected.comment = name.substr(0, 30);
    EXPECT_TRUE(sameUser(read, expected));
    EXPECT_EQ(read.pagernr.size(), 40u);
}
