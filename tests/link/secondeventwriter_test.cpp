#include "shared/link/eventfiles.h"
#include "shared/link/eventreader.h"
#include "tests/link/appendedevents.h"
#include "tests/link/eventtestfiles.h"

#include <QProcess>

#include <chrono>
#include <thread>

using namespace eventtest;

namespace {

using SecondEventWriter = EventFolder;

} // namespace

// Another program appends events in parts and as zeros filled in later, and begins the next
// month's file, while this one follows the events.
TEST_F(SecondEventWriter, EveryEventIsReadOnceInOrderAndNoneUnfinished) {
    putMonth(2015, 3, {appendedevents::record(0)});
    EventFiles files(dir.dataDir());
    EventReader reader(files);
    event20 e{};
    EventRecordNo recno{};
    ASSERT_EQ(reader.readevent(e, EventReadMode::Last, {}, 0, recno), ZvResult::Done);
    std::vector<event20> read{e};

    const QString report = zvpath::join(dir.root(), "appender.report");
    QProcess appender;
    appender.start(QStringLiteral(EVENT_APPENDER), {dir.dataDir(), report});
    ASSERT_TRUE(appender.waitForStarted());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        // Once the appender has ended, a read that finds nothing means all is read.
        const bool ended = QFile::exists(report);
        const ZvResult result = reader.readevent(e, EventReadMode::Next, {}, 0, recno);
        if (result == ZvResult::Done)
            read.push_back(e);
        else if (ended)
            done = true;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_TRUE(appender.waitForFinished(10'000));
    EXPECT_EQ(appender.exitCode(), 0);
    EXPECT_TRUE(done) << "not finished in time";
    EXPECT_EQ(reader.skippedrecords(), 0u);
    ASSERT_EQ(read.size(), size_t{appendedevents::recordCount});
    for (int i = 0; i < appendedevents::recordCount; ++i)
        ASSERT_TRUE(same(read[i], appendedevents::record(i))) << i;
}
