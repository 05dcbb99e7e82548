// The plant side started and stopped inside the test program.
#include "apps/main/plantside.h"

#include "shared/plant/blocktrans.h"
#include "tests/main/coreapplication.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(PlantSide, StartsEveryPartWithTheSettingsAndStopsThemAll) {
    // Qt timers deliver their ticks through an event loop, so the application object must exist
    // before the plant side starts.
    coreApplication();
    const TestDataDir dir;
    properties settings;
    settings.dirs.dbdir = dir.dataDir();
    // Only index 3 is set, so flag 3 reading 1 and flag 4 reading 0 below show that the index
    // arrives unshifted.
    settings.zv13zone[3] = 1;
    settings.modul[0] = true;
    PlantSideOptions options;
    // Shortens the wait for the scanners' first tick; the event interval keeps its default, which
    // the check for 200 below relies on.
    options.scanInterval = std::chrono::milliseconds(20);
    PlantSide side({}, options);
    EXPECT_FALSE(side.running());
    EXPECT_EQ(side.eventscan(), nullptr);

    ASSERT_TRUE(side.start(settings));
    EXPECT_TRUE(side.running());
    // A refused second start must leave the first run intact, which the checks after it confirm.
    EXPECT_FALSE(side.start(settings)) << "started twice";
    EXPECT_EQ(side.link().mode(), LinkMode::Server);
    EXPECT_EQ(side.link().getdbdir(), dir.dataDir());
    // These stop the test on null, since the pointers are dereferenced below.
    ASSERT_NE(side.blocks(), nullptr);
    ASSERT_NE(side.canscan(), nullptr);
    ASSERT_NE(side.eventscan(), nullptr);
    EXPECT_TRUE(side.canscan()->Poller->isActive());
    EXPECT_TRUE(side.eventscan()->Poller->isActive());
    EXPECT_EQ(side.eventscan()->Poller->interval(), 200);
    EXPECT_EQ(side.eventscan()->zoneFlag(3), 1);
    EXPECT_EQ(side.eventscan()->zoneFlag(4), 0);
    EXPECT_TRUE(side.eventscan()->moduleEnabled(0));
    EXPECT_TRUE(side.histcopy().running());
    EXPECT_EQ(side.histcopy().historyPath(), masterHistoryPath(dir.dataDir()));
    // The scanners' owner starts both threads at its first tick.
    ASSERT_TRUE(runUntil([&] { return side.canscan()->scan1() && side.canscan()->scan2(); }));
    // An active timer is merely armed; leaving this state shows that a tick was handled.
    ASSERT_TRUE(
        runUntil([&] { return side.eventscan()->scanstate() != EventScanState::BeforeFirstTick; }));

    side.stop();
    EXPECT_FALSE(side.running());
    EXPECT_EQ(side.canscan(), nullptr);
    EXPECT_EQ(side.eventscan(), nullptr);
    EXPECT_EQ(side.blocks(), nullptr);
    EXPECT_FALSE(side.histcopy().running());
    // Stopping again must be harmless with the parts already gone.
    side.stop();
}

} // namespace
