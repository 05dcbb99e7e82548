/*
 * Checks how the legs of a transport are counted by following the links between history records.
 * Each test writes a small JobHist20.zvw, opens it with TZVFahrt and passes countchain a copy of
 * one record. The count and the arrival mark come back in that copy, while the return value tells
 * whether the walk was cut short. The first test walks sound chains, the second gives the record
 * links that cannot be followed.
 */
#include "apps/history/chaincount.h"
#include "apps/history/searchjob.h"
#include "platform/zvpath.h"
#include "shared/model/zvfahrt.h"
#include "tests/history/historyfixture.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Five records: a chain of three legs (1, 3, 5) around two single transports (2, 4).
struct ChainCase {
    const char* name;
    size_t leg;                      // the record whose chain is counted
    std::vector<size_t> arrivedLegs; // legs that carry the arrival flag
    // Limits the steps, not the legs: with 1, the walk from the last leg counts that leg and one
    // more, 2 in all, and is cut before the third.
    int maxSteps;
    int count;
    bool arrived;
    bool cut;
};

class ChainCount : public testing::Test {
  protected:
    transport count(const ChainCase& c, bool& cut) {
        HistoryBuilder history;
        for (uint32_t k = 1; k <= 5; ++k) {
            transport t = arrived(k % 2 == 1 ? 7 : k);
            // Assigned, not or-ed in, so that the arrival flag is found on the arrivedLegs alone.
            t.flags = transportFlagClosed;
            history.add(t);
        }
        history.chain({0, 2, 4});
        for (size_t leg : c.arrivedLegs)
            history.records()[leg].flags |= transportFlagArrivalMail;
        // Written after the links and flags are set, since the walk takes the other legs from the
        // file.
        const QString path =
            history.write(zvpath::join(dir.dataDir(), QStringLiteral("JobHist20.zvw")));
        FahrtOptions options;
        options.indexAtInit = false;
        options.notYetPause = std::chrono::milliseconds{0};
        TZVFahrt reader(options);
        reader.init(path);
        transport r = history.records()[c.leg];
        cut = countchain(reader, r, c.maxSteps);
        return r;
    }
    TestDataDir dir;
};

TEST_F(ChainCount, CountsEveryLegAndNotesAnArrivedOneInEitherDirection) {
    const ChainCase cases[] = {
        {"last leg, first arrived", 4, {0}, 10, 3, true, false},
        {"first leg, last arrived", 0, {4}, 10, 3, true, false},
        {"middle leg, none arrived", 2, {}, 10, 3, false, false},
        {"single transport", 1, {1}, 10, 1, true, false},
        {"step limit cuts the walk back", 4, {0}, 1, 2, false, true},
        {"step limit cuts the walk forward", 0, {4}, 1, 2, false, true},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool cut = false;
        const transport r = count(c, cut);
        EXPECT_EQ(r.chaincount, c.count);
        EXPECT_EQ((r.flags & transportChainArrived) != 0, c.arrived);
        EXPECT_EQ(cut, c.cut);
    }
}

TEST_F(ChainCount, BrokenLinksCutTheWalkWithoutAFileRead) {
    // The zero record takes offset 0, so records()[2] lies at 3 * 108 and a prevlink of 3 * 108
    // points at the record itself. The grid is 108 bytes, which 55 misses, and the file ends after
    // six records, far before 50 * 108.
    const struct {
        const char* name;
        uint32_t prevlink;
        uint32_t nextlink;
    } cases[] = {{"previous at offset 0", 0, 0},
                 {"previous off the grid", 55, 0},
                 {"previous ahead of the record", 5 * 108, 0},
                 {"next behind the record", 3 * 108, 108},
                 {"next beyond the file", 3 * 108, 50 * 108}};
    HistoryBuilder history;
    for (uint32_t k = 1; k <= 5; ++k)
        history.add(arrived(k));
    const QString path =
        history.write(zvpath::join(dir.dataDir(), QStringLiteral("JobHist20.zvw")));
    FahrtOptions options;
    options.indexAtInit = false;
    options.notYetPause = std::chrono::milliseconds{0};
    TZVFahrt reader(options);
    reader.init(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport r = history.records()[2];
        r.prevlink = c.prevlink;
        r.nextlink = c.nextlink;
        EXPECT_TRUE(countchain(reader, r, 10));
        // The record itself still counts when neither link can be followed.
        EXPECT_EQ(r.chaincount, 1);
    }
}

} // namespace
