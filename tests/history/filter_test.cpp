/*
 * Checks how a filter record decides whether a transport is shown, and how HistFilter keeps such a
 * record in memory and on disk. The matching cases start from one active filter without criteria
 * and one fixed transport; a case changes the filter, and matchfilter's answer is compared with
 * the expected one. The HistFilter tests cover saving and loading, failed loads, the generation
 * counter that moves with a change, and the password check.
 */
#include "apps/history/filterrecord.h"
#include "apps/history/histfilter.h"
#include "shared/link/passwordcheck.h"
#include "tests/history/historyfixture.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

histfilterrecord activeFilter() {
    histfilterrecord f{};
    f.active = 1;
    f.allmusthit = 1;
    return f;
}

// The fields hold different values, so a hit shows which field was compared. The three times are
// 100.25, 100.5 and 100.75, which a double holds exactly; the cases with equal limits depend on
// that.
transport record() {
    transport r = arrived(0x100);
    r.dest[0] = 0x1111;
    r.dest[1] = 0x2222;
    r.dest[2] = 0x3333;
    r.dest[3] = 0x4444;
    r.reportdev = 0x0305;
    r.reportword = 0x0407;
    r.code = 0x55;
    r.value = 0x66;
    r.code2 = 0x77;
    r.value2 = 0x88;
    r.reportbytes[0] = 0x31;
    r.starttime = 100.25;
    r.lasttime = 100.5;
    r.endtime = 100.75;
    return r;
}

// set changes a fresh activeFilter(), so a case names only what differs from an active AND filter
// without criteria. name is printed when the case fails.
struct FilterCase {
    const char* name;
    std::function<void(histfilterrecord&)> set;
    bool expected;
};

class MatchFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(MatchFilter, DecidesInItsOrder) {
    histfilterrecord f = activeFilter();
    GetParam().set(f);
    EXPECT_EQ(matchfilter(f, record()), GetParam().expected) << GetParam().name;
}

const FilterCase filterCases[] = {
    {"inactive filter matches whatever it holds",
     [](histfilterrecord& f) {
         // Both criteria would reject the record, which has no error and lies in zone 3, if they
         // were looked at.
         f.active = 0;
         f.erroronly = 1;
         f.zoneon = 1;
     },
     true},
    {"no criterion matches", [](histfilterrecord&) {}, true},
    {"TAN filter wins over failing criteria",
     [](histfilterrecord& f) {
         // The TAN hit decides before the error criterion is reached; by that criterion the record
         // would fail.
         f.tanon = 1;
         f.templ.tan = 0x100;
         f.erroronly = 1;
     },
     true},
    {"TAN filter of another TAN leaves the other criteria",
     [](histfilterrecord& f) {
         // A TAN that differs does not reject by itself. The answer is false because the remaining
         // error criterion fails.
         f.tanon = 1;
         f.templ.tan = 0x101;
         f.erroronly = 1;
     },
     false},
    {"AND: destination 1 hits, receiver station misses",
     [](histfilterrecord& f) {
         f.dest1on = 1;
         f.templ.dest[0] = 0x1111;
         f.receiveron = 1;
         f.templ.reportword = 0x0408;
     },
     false},
    {"OR: only the receiver station hits",
     [](histfilterrecord& f) {
         f.allmusthit = 0;
         f.dest1on = 1;
         f.templ.dest[0] = 0x9999;
         f.receiveron = 1;
         f.templ.reportword = 0x0407;
     },
     true},
    {"OR: neither hits",
     [](histfilterrecord& f) {
         f.allmusthit = 0;
         f.dest1on = 1;
         f.templ.dest[0] = 0x9999;
         f.receiveron = 1;
         f.templ.reportword = 0x0408;
     },
     false},
    {"receiving destination 4 selected",
     [](histfilterrecord& f) {
         // Selector 2 stands for the fourth destination, dest[3].
         f.recdeston = 1;
         f.destselect = 2;
         f.templ.dest[3] = 0x4444;
     },
     true},
    {"receiving destination compares only the selected one",
     [](histfilterrecord& f) {
         // The template's fourth destination equals the record's, but selector 0 points to a
         // different one, so that equality must not count.
         f.recdeston = 1;
         f.destselect = 0;
         f.templ.dest[3] = 0x4444;
     },
     false},
    {"destination selector above 2 never matches",
     [](histfilterrecord& f) {
         f.recdeston = 1;
         f.destselect = 3;
     },
     false},
    {"sender station",
     [](histfilterrecord& f) {
         f.senderon = 1;
         f.templ.reportdev = 0x0305;
     },
     true},
    {"from-time equal to time 1 passes",
     [](histfilterrecord& f) {
         f.fromon = 1;
         f.fromtime = 100.25;
     },
     true},
    {"from-time just after time 1 fails",
     [](histfilterrecord& f) {
         f.fromon = 1;
         f.fromtime = 100.2500001;
     },
     false},
    {"to-time equal to time 3 passes",
     [](histfilterrecord& f) {
         f.toon = 1;
         f.timeselect = 2;
         f.totime = 100.75;
     },
     true},
    {"to-time just before time 2 fails",
     [](histfilterrecord& f) {
         f.toon = 1;
         f.timeselect = 1;
         f.totime = 100.4999999;
     },
     false},
    {"time selector out of range means time 1",
     [](histfilterrecord& f) {
         // Selector 7 falls back to the start time, and 100.25 is not after 100.3. The other two
         // times, 100.5 and 100.75, would both fail this limit.
         f.toon = 1;
         f.timeselect = 7;
         f.totime = 100.3;
     },
     true},
    {"value matches value 2",
     [](histfilterrecord& f) {
         // The record has 0x55 in code and 0x66 in value. The single template field is compared
         // with both, so the second one is enough for a hit.
         f.valueon = 1;
         f.templ.code = 0x66;
     },
     true},
    {"value matching neither fails",
     [](histfilterrecord& f) {
         f.valueon = 1;
         f.templ.code = 0x67;
     },
     false},
    {"word matches word 2",
     [](histfilterrecord& f) {
         f.wordon = 1;
         f.templ.code2 = 0x88;
     },
     true},
    {"errors only without an error fails", [](histfilterrecord& f) { f.erroronly = 1; }, false},
    {"zone of the sender device",
     [](histfilterrecord& f) {
         // The zone is the high byte of the sender number: 0x0305 gives 3.
         f.zoneon = 1;
         f.zone = 3;
     },
     true},
    {"other zone fails",
     [](histfilterrecord& f) {
         // 4 is the high byte of the record's receiver station 0x0407, so this case also shows
         // that the receiver does not count for the zone.
         f.zoneon = 1;
         f.zone = 4;
     },
     false},
    {"nibble 3 matches 0x31 by its low nibble",
     [](histfilterrecord& f) {
         // The record byte 0x31 consists of the nibbles 3 and 1, and either may match. Here the
         // wanted 3 meets the high one; in the next case 0x41 is cut to 1 and meets the low one.
         f.nibbleon = 1;
         f.templ.reportbytes[0] = 3;
     },
     true},
    {"the template keeps its low nibble only: 0x41 asks for 1",
     [](histfilterrecord& f) {
         f.nibbleon = 1;
         f.templ.reportbytes[0] = 0x41;
     },
     true},
    {"nibble 4 does not match 0x31",
     [](histfilterrecord& f) {
         f.nibbleon = 1;
         f.templ.reportbytes[0] = 4;
     },
     false},
};

// An entry of the table becomes a test of its own, so a failing case does not stop the ones after
// it.
INSTANTIATE_TEST_SUITE_P(Cases, MatchFilter, testing::ValuesIn(filterCases));

// The grid shows every error number from 0 up as an error; only a negative one is none.
TEST(MatchFilterErrorsOnly, KeepsEveryErrorNumberFromZeroUp) {
    // The values include both ends of the int16_t range and the two sides of the border between -1
    // and 0.
    struct Case {
        int16_t error;
        bool kept;
    };
    const Case cases[] = {{-1, false}, {-32768, false}, {0, true}, {1, true}, {32767, true}};
    histfilterrecord f = activeFilter();
    f.erroronly = 1;
    for (const Case& c : cases) {
        transport r = record();
        r.error = c.error;
        EXPECT_EQ(matchfilter(f, r), c.kept) << "error number " << c.error;
    }
}

TEST(HistFilter, FileRoundTripKeepsEveryByteButTheSaveTime) {
    TestDataDir dir;
    HistFilter filter(dir.dataDir());
    histfilterrecord f = activeFilter();
    f.templ.ownoffset = 20000;
    f.dest1on = 1;
    f.templ.dest[0] = 0xABCD;
    f.senderlock = 1;
    filter.setrecord(f);
    ASSERT_EQ(filter.savefilter(), ZvResult::Done);
    const QByteArray stored = fileContent(filter.file().path());
    ASSERT_EQ(stored.size(), filterRecordSize);

    HistFilter again(dir.dataDir());
    ASSERT_EQ(again.loadfilter(), ZvResult::Done);
    const histfilterrecord loaded = again.snapshot();
    // The loaded record is compared with the bytes on disk and not with f, because saving fills in
    // the save time, which f leaves at zero.
    EXPECT_EQ(0, std::memcmp(&loaded, stored.constData(), filterRecordSize));
    EXPECT_EQ(loaded.templ.dest[0], 0xABCDu);
    EXPECT_EQ(again.lastcount(), 20000);
    EXPECT_TRUE(again.active());
    EXPECT_GT(loaded.savetime, 0);
}

TEST(HistFilter, MissingOrShortFileKeepsTheFilterInMemory) {
    TestDataDir dir;
    HistFilter filter(dir.dataDir());
    histfilterrecord f = activeFilter();
    f.templ.ownoffset = 77;
    filter.setrecord(f);
    EXPECT_NE(filter.loadfilter(), ZvResult::Done);
    // The 40 bytes are fewer than a filter record needs. A load must refuse them as a whole and
    // leave the record in memory as it was, with its count of 77.
    dir.writeFile(QStringLiteral("Data/ZVFilter.zvw"), QByteArray(40, '\1'));
    HistFilter shortFile(dir.dataDir());
    shortFile.setrecord(f);
    EXPECT_NE(shortFile.loadfilter(), ZvResult::Done);
    EXPECT_EQ(filter.lastcount(), 77);
    EXPECT_EQ(shortFile.lastcount(), 77);
}

TEST(HistFilter, ChangesMoveTheGenerationAndTanFilterMarksChanged) {
    TestDataDir dir;
    HistFilter filter(dir.dataDir());
    const uint64_t before = filter.generation();
    // The new filter already holds an empty record, so setting the same again reports no change
    // and leaves the generation alone.
    EXPECT_FALSE(filter.setrecord(histfilterrecord{}));
    EXPECT_EQ(filter.generation(), before);
    filter.settanfilter(true, 0x42);
    EXPECT_TRUE(filter.changed());
    EXPECT_GT(filter.generation(), before);
    EXPECT_EQ(filter.snapshot().templ.tan, 0x42u);
}

TEST(HistFilter, EmptyPasswordSlotNeverUnlocks) {
    TestDataDir dir;
    HistFilter filter(dir.dataDir());
    // The only hash is in the middle slot, so unlocking with it shows that the search goes on past
    // the first slot.
    filter.setpasswords({QString(), hashPassword(QStringLiteral("secret"), 1000), QString()});
    EXPECT_FALSE(filter.unlocks(QString()));
    EXPECT_FALSE(filter.unlocks(QStringLiteral("wrong")));
    EXPECT_TRUE(filter.unlocks(QStringLiteral("secret")));
}

} // namespace
