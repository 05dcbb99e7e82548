#include "shared/link/mainprogramwatch.h"

#include "platform/presencelock.h"
#include "shared/link/presencenames.h"
#include "tests/support/testdatadir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The verdicts of one probe after another; 'p' = the main program was seen, '.' = a miss.
// The verdict string reads 'g' where the main program counts as gone.
std::string verdicts(const std::string& probes) {
    size_t next = 0;
    MainProgramWatch watch([&] { return probes[next++] == 'p'; });
    std::string gone;
    while (next < probes.size())
        gone += watch.gone() ? 'g' : '-';
    return gone;
}

TEST(MainProgramWatch, FourMissesInARowAreToleratedAndTheFifthMeansGone) {
    struct Case {
        const char* what;
        std::string probes;
        std::string gone;
    };
    const Case cases[] = {
        {"the main program runs", "pppppppp", "--------"},
        {"four misses keep the program", "pp....pp", "--------"},
        {"the fifth miss ends it", "p.....", "-----g"},
        {"it stays gone while the main program stays away", ".......", "----ggg"},
        {"one sighting starts the count over", "....p.....", "---------g"},
        {"a sighting after the end counts as running again", ".....p", "----g-"},
        {"misses apart never add up", "...p...p...p", "------------"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(verdicts(c.probes), c.gone);
    }
}

TEST(MainProgramWatch, ProbesThePresenceOfTheMainProgramInTheLocalDataDirectory) {
    TestDataDir dir;
    PresenceLock frontEnd;
    ASSERT_TRUE(frontEnd.hold(dir.localDir(), presence::title(presence::mainProgram)));
    MainProgramWatch watch(dir.localDir());
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(watch.gone());
    EXPECT_EQ(watch.misses(), 0);
    frontEnd.release();
    std::vector<bool> gone;
    for (int i = 0; i < 5; ++i)
        gone.push_back(watch.gone());
    EXPECT_EQ(gone, (std::vector<bool>{false, false, false, false, true}));
}

// Without a local data directory no presence can be found: the program ends after the same
// tolerance, and no lock file of the current directory is taken for the main program's.
TEST(MainProgramWatch, AnEmptyLocalDataDirectoryNeverSeesTheMainProgram) {
    TestDataDir dir;
    PresenceLock inCurrentDirectory;
    ASSERT_TRUE(inCurrentDirectory.hold(dir.root(), presence::title(presence::mainProgram)));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.root()));
    MainProgramWatch watch{QString()};
    std::vector<bool> gone;
    for (int i = 0; i < 5; ++i)
        gone.push_back(watch.gone());
    QDir::setCurrent(before);
    EXPECT_EQ(gone, (std::vector<bool>{false, false, false, false, true}));
}

} // namespace
