/*
 * Checks the cleanup decision by itself, with listings, a time and disk answers made up in memory,
 * so no file is touched. One call of nextcleanup looks at one file at most and says whether to
 * delete it. A helper repeats the call, removing each chosen file from the listing, to get the
 * whole sequence a rule would delete. Other cases test single decisions at the exact limits of age
 * and free space.
 */
#include "apps/tools/filemanager/logcleanuprules.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace logcleanup;

constexpr ZvDateTime now = 45000.5; // noon, exact in binary
// One millisecond as a fraction of a day. Doubles near 45000 lie about 7e-12 apart and this is
// about 1.2e-8, so adding it to an age is not lost in rounding.
constexpr double millisecond = 1.0 / 86'400'000;

// Negative days give a time stamp in the future.
LogFileEntry aged(const char* name, double days) { return {QString::fromLatin1(name), now - days}; }

// The files a rule deletes, in order, when every deletion succeeds. The disk answers before each
// decision from the files deleted so far.
std::vector<QString>
deletionsequence(CleanupRule rule, std::vector<LogFileEntry> listing,
                 const std::function<std::optional<DiskSpace>(int deleted)>& disk) {
    std::vector<QString> deleted;
    // Ends because each round takes one file out of the listing, and an empty listing yields no
    // removal. A decision to remove must carry an index, as it is dereferenced unchecked.
    for (;;) {
        const CleanupDecision d = nextcleanup(rule, listing, now, disk(int(deleted.size())));
        if (!d.remove)
            return deleted;
        // The name is taken before the erase, which shifts the later entries. The index refers to
        // the listing as passed in, not to a sorted copy.
        deleted.push_back(listing[*d.examined].name);
        listing.erase(listing.begin() + std::ptrdiff_t(*d.examined));
    }
}

// Each percent is 10 of 1000 units, so 20 gives 200, exactly the fifth at which space is no longer
// short.
std::optional<DiskSpace> percentFree(int percent) {
    return DiskSpace{1000, std::uint64_t(percent) * 10};
}

const auto halfFree = [](int) { return percentFree(50); };

TEST(CleanupRules, YearRuleDeletesEveryFileOlderThan366DaysOldestFirst) {
    const std::vector<LogFileEntry> files = {aged("ZV20CAN2022010100.CAN", 400),
                                             aged("ZV20CAN2022020100.CAN", 380),
                                             aged("ZV20CAN2023010100.CAN", 10)};
    EXPECT_EQ(deletionsequence(CleanupRule::OlderThanAYear, files, halfFree),
              (std::vector<QString>{"ZV20CAN2022010100.CAN", "ZV20CAN2022020100.CAN"}));
}

TEST(CleanupRules, ExactlyAYearAndADayIsKept) {
    struct Case {
        double age;
        bool removed;
    };
    // The limit is strict: 366 days exactly stays and one millisecond more goes. A file dated
    // three days ahead has a negative age and is kept.
    const Case cases[] = {
        {366.0, false}, {366.0 + millisecond, true}, {365.9, false}, {5000, true}, {-3, false}};
    for (const Case& c : cases) {
        const std::vector<LogFileEntry> files = {aged("ZV20CAN2022010100.CAN", c.age)};
        const CleanupDecision d = nextcleanup(CleanupRule::OlderThanAYear, files, now, {});
        // The file is reported as examined even when it is kept.
        ASSERT_EQ(d.examined, 0u);
        EXPECT_EQ(d.remove, c.removed) << c.age;
    }
}

TEST(CleanupRules, NameOrderDecidesWhichFileIsTheOldest) {
    // The listing comes in the file system's order; a copied file may carry a newer time stamp.
    const std::vector<LogFileEntry> files = {aged("ZV20CAN2023010100.CAN", 400),
                                             aged("ZV20CAN2021060100.CAN", 20),
                                             aged("ZV20CAN2022010100.CAN", 500)};
    // The 2021 name is first in name order and sits at index 1. It is 20 days old, which ends the
    // step although the other two, of 400 and 500 days, are past the limit.
    const CleanupDecision d = nextcleanup(CleanupRule::OlderThanAYear, files, now, {});
    EXPECT_EQ(d.examined, 1u);
    EXPECT_FALSE(d.remove) << "the first by name is young, so the step ends";
    EXPECT_TRUE(deletionsequence(CleanupRule::OlderThanAYear, files, halfFree).empty());
}

TEST(CleanupRules, NoFilesEndsEitherStep) {
    for (const CleanupRule rule : {CleanupRule::OlderThanAYear, CleanupRule::ShortOfSpace}) {
        // With 1 percent free the space rule would want to delete, so it is the empty listing that
        // ends it.
        const CleanupDecision d = nextcleanup(rule, {}, now, percentFree(1));
        EXPECT_FALSE(d.examined);
        EXPECT_FALSE(d.remove);
    }
}

TEST(CleanupRules, SpaceIsShortBelowAFifthFree) {
    struct Case {
        std::optional<DiskSpace> space;
        bool shortOfSpace;
    };
    // The comparison must not round the fifth down: a fifth of 1004 is 200.8, so 200 free is
    // short, while whole-number division would give 200 and call it enough. UINT64_MAX divides by
    // 5 without remainder, so its two rows test the exact limit at the top of the range, where
    // careless arithmetic would overflow. A disk of size zero and an unknown one both count as not
    // short.
    const Case cases[] = {
        {DiskSpace{1000, 199}, true},
        {DiskSpace{1000, 200}, false},
        {DiskSpace{1001, 200}, true}, // a fifth is 200.2
        {DiskSpace{1004, 200}, true},
        {DiskSpace{1005, 201}, false},
        {DiskSpace{1000, 0}, true},
        {DiskSpace{0, 0}, false},
        {DiskSpace{UINT64_MAX, UINT64_MAX / 5}, false},
        {DiskSpace{UINT64_MAX, UINT64_MAX / 5 - 1}, true},
        {std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spaceshort(c.space), c.shortOfSpace)
            << (c.space ? c.space->total : 0) << " " << (c.space ? c.space->available : 0);
}

const std::vector<LogFileEntry> spaceFiles = {aged("ZV20CAN2023010100.CAN", 200),
                                              aged("ZV20CAN2023040100.CAN", 100),
                                              aged("ZV20CAN2023060100.CAN", 30)};

// In the first sequence the disk answers 10, 11 and 12 percent, still short each time, so the file
// of 30 days stops it. In the second the answer jumps from 10 to exactly 20 percent, which is
// enough.
TEST(CleanupRules, SpaceRuleDeletesFilesOlderThan90DaysWhileShort) {
    // Deleting frees little: the rule stops at the file of 90 days or younger.
    EXPECT_EQ(deletionsequence(CleanupRule::ShortOfSpace, spaceFiles,
                               [](int deleted) { return percentFree(10 + deleted); }),
              (std::vector<QString>{"ZV20CAN2023010100.CAN", "ZV20CAN2023040100.CAN"}));
    // The first deletion frees a fifth of the disk: the rule stops there.
    EXPECT_EQ(deletionsequence(CleanupRule::ShortOfSpace, spaceFiles,
                               [](int deleted) { return percentFree(deleted == 0 ? 10 : 20); }),
              (std::vector<QString>{"ZV20CAN2023010100.CAN"}));
}

// With 5 percent free the space is short in both decisions, which leaves the age to decide.
TEST(CleanupRules, SpaceRuleKeepsFilesOfExactly90Days) {
    const std::vector<LogFileEntry> files = {aged("ZV20CAN2023010100.CAN", 90.0)};
    EXPECT_FALSE(nextcleanup(CleanupRule::ShortOfSpace, files, now, percentFree(5)).remove);
    const std::vector<LogFileEntry> older = {aged("ZV20CAN2023010100.CAN", 90.0 + millisecond)};
    EXPECT_TRUE(nextcleanup(CleanupRule::ShortOfSpace, older, now, percentFree(5)).remove);
}

TEST(CleanupRules, SpaceRuleLeavesEverythingWithEnoughSpaceOrAnUnknownDisk) {
    EXPECT_TRUE(deletionsequence(CleanupRule::ShortOfSpace, spaceFiles, halfFree).empty());
    EXPECT_TRUE(deletionsequence(CleanupRule::ShortOfSpace, spaceFiles, [](int) {
                    return std::optional<DiskSpace>();
                }).empty());
    // Here the space ends the step before a file is picked. That differs from an end by age, where
    // the young file is reported as examined.
    const CleanupDecision d = nextcleanup(CleanupRule::ShortOfSpace, spaceFiles, now, {});
    EXPECT_FALSE(d.examined) << "no file is even looked at";
}

TEST(CleanupRules, YearRuleDoesNotAskTheDisk) {
    const std::vector<LogFileEntry> files = {aged("ZV20CAN2022010100.CAN", 400)};
    // The same empty disk answer makes the space rule delete nothing, yet the year rule goes
    // ahead.
    EXPECT_TRUE(nextcleanup(CleanupRule::OlderThanAYear, files, now, std::nullopt).remove);
}

} // namespace
