// Mass confirm of the main program running on its worker while the event processing completes
// the same transports: each keeps what the other wrote.
#include "apps/main/eventscan.h"

#include "apps/main/eventtable.h"
#include "shared/plant/confirmall.h"
#include "tests/main/eventscantest.h"

#include <QThread>

#include <chrono>

using namespace eventscantest;

namespace {

constexpr int transports = 1500;

TEST_F(EventScanTest, MassConfirmRacingTheEventProcessingLosesNothing) {
    EventScanOptions o = options();
    o.eventsPerTick = 10;
    o.lockTimeoutMs = 2000;
    TEventScan scan(link, *blocks, {}, o);
    // The transports run in eight zones.
    const auto zoneOf = [](int n) { return static_cast<uint16_t>((1 + n % 8) << 8); };
    for (int n = 0; n < transports; ++n)
        event(evTanAssigned, zoneOf(n), 10000 + n, 0, second(n * 0.001));
    for (int tick = 0; scan.opentransports().used() < transports && tick < 1000; ++tick)
        scan.PollerTimer();
    ASSERT_EQ(history().size(), transports + 1u);
    ASSERT_EQ(scan.opentransports().used(), transports);

    // Completed from the newest on, while mass confirm goes from the oldest: the two meet in the
    // middle, so that each writes records the other has written before.
    for (int n = transports - 1; n >= 0; --n)
        event(evTransportDone, zoneOf(n), 10000 + n, 0, second(10 + n * 0.001));
    ConfirmOptions confirmOptions;
    confirmOptions.batchRecords = 8;
    confirmOptions.pause = std::chrono::milliseconds(1);
    ConfirmAll confirm(dir.dataDir(), {}, confirmOptions);
    ASSERT_TRUE(confirm.resume());
    for (int tick = 0; scan.opentransports().used() > 0 && tick < 10000; ++tick) {
        scan.PollerTimer();
        QThread::usleep(200);
    }
    for (int wait = 0; !confirm.suspended() && wait < 10000; ++wait)
        QThread::msleep(1);
    ASSERT_TRUE(confirm.suspended());
    EXPECT_EQ(scan.opentransports().used(), 0);
    EXPECT_EQ(confirm.result().counts.confirmed, static_cast<uint64_t>(transports));

    const std::vector<transport> records = history();
    int completed = 0;
    int confirmed = 0;
    for (std::size_t i = 1; i < records.size(); ++i) {
        completed += (records[i].flags & transportFlagClosed) != 0;
        confirmed += (records[i].flags & transportFlagConfirmed) != 0;
        EXPECT_EQ(double{records[i].endtime}, second(10 + (i - 1) * 0.001)) << "record " << i;
    }
    EXPECT_EQ(completed, transports) << "mass confirm lost a completion";
    EXPECT_EQ(confirmed, transports) << "the event processing lost a confirmation";
}

} // namespace
