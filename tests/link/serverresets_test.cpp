/*
 * Checks how the server clears its shared files at start and what it logs when that fails. Each
 * run tries only the resets still outstanding, so a blocked status file is tried again while the
 * display file, once reset, is left alone. The clock time is passed in, which lets the test step
 * through more than a minute without waiting.
 */
#include "shared/link/serverresets.h"

#include "platform/zvpath.h"
#include "shared/link/zvfe.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// A reset that cannot be done (a folder where the first status file belongs) is tried on every
// run and told as a run of failures: at once, then at most once a minute, then its end.
TEST(ServerResets, FailuresAreToldAsARunAndEachFileIsResetOnce) {
    TestDataDir dir;
    const QString blocked = statusFilePath(dir.dataDir());
    ASSERT_TRUE(QDir().mkpath(blocked));
    StatusFiles status(dir.dataDir());
    ProgDisplayFile displays(dir.dataDir());
    ServerResets resets(status, displays);
    CapturedWarnings warnings("zelva.link");
    const FailureRun::Clock::time_point start{};

    resets.run(start);
    EXPECT_FALSE(resets.done());
    EXPECT_EQ(resets.statusResult(), ZvResult::NotOpen);
    EXPECT_EQ(resets.displayResult(), ZvResult::Done);
    EXPECT_FALSE(QFileInfo::exists(status2FilePath(dir.dataDir())))
        << "the second status file waits for the first";
    EXPECT_FALSE(resets.filesWhole());
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages()[0].contains(QLatin1String("ZV20Status.zvw (result 3")))
        << warnings.messages()[0].toStdString();
    // Written after the first run has reset the display file. A later run that reset it again
    // would wipe this image, which the end of the test reads back.
    progdisplay image{};
    image.zone = 9;
    image.chars[0] = u'D';
    ASSERT_EQ(displays.writeprog(image), ZvResult::Done);

    resets.run(start + 10s);
    EXPECT_EQ(warnings.messages().size(), 1) << "no line within the minute";
    resets.run(start + 61s);
    ASSERT_EQ(warnings.messages().size(), 2);
    // Counts the tries since the last line, at 10 s and 61 s.
    EXPECT_TRUE(warnings.messages()[1].contains(QLatin1String("failed 2 more times")))
        << warnings.messages()[1].toStdString();

    ASSERT_TRUE(QDir().rmdir(blocked));
    resets.run(start + 70s);
    EXPECT_TRUE(resets.done());
    EXPECT_EQ(resets.statusResult(), ZvResult::Done);
    EXPECT_TRUE(resets.filesWhole());
    ASSERT_EQ(warnings.messages().size(), 3);
    // The run lasted from 0 to 70 s, with failed tries at 0, 10 and 61 s.
    EXPECT_TRUE(warnings.messages()[2].contains(QLatin1String("after 70 s and 3 failed tries")))
        << warnings.messages()[2].toStdString();
    progdisplay back{};
    back.zone = 9;
    ASSERT_EQ(displays.readprog(back), ZvResult::Done);
    EXPECT_EQ(back.chars[0], u'D') << "the display images were reset once, at the first run";
}

TEST(ServerResets, OffTheServerModeNothingIsReset) {
    for (const LinkMode mode : {LinkMode::Viewer, LinkMode::Writer}) {
        TestDataDir dir;
        TZVFE link;
        ASSERT_TRUE(link.init(dir.dataDir(), mode));
        // True means that no reset is outstanding, as a viewer or writer has none to do. The files
        // stay absent, so statusFilesWhole is still false.
        EXPECT_TRUE(link.retryServerResets());
        EXPECT_FALSE(QFileInfo::exists(statusFilePath(dir.dataDir())));
        EXPECT_FALSE(QFileInfo::exists(zvpath::join(dir.dataDir(), progDisplayFileName())));
        EXPECT_FALSE(link.statusFilesWhole());
    }
}
