#include "platform/processstart.h"
#include "platform/zvpath.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvcan.h"
#include "shared/model/zvclock.h"
#include "shared/model/zvfahrt.h"
#include "tests/model/appendedrecords.h"
#include "tests/support/testdatadir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

template <typename Record> QByteArray bytesOf(const Record& record) {
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

template <typename Record> bool same(const Record& a, const Record& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class SecondWriter : public ::testing::Test {
  protected:
    void SetUp() override { zvclock::setFixed(appended::firstHour() + 0.5); }
    void TearDown() override { zvclock::release(); }

    TestDataDir dir;
};

} // namespace

// Another program appends whole records and records in two parts, and begins the next hour's log
// file, while this one follows the message log and reads the history in order.
TEST_F(SecondWriter, EveryWholeRecordIsReadOnceInOrderAndNoneFromATornOne) {
    const QString historyPath = zvpath::join(dir.dataDir(), historyFileName());
    dir.writeFile("Data/CAN-Data/" + canLogFileName(appended::firstHour()),
                  bytesOf(appended::logRecord(0)));
    dir.writeFile("Data/" + historyFileName(), bytesOf(appended::historyRecord(0)));
    // Leftovers of repairs beside the log files make each look for a newer hour take a while, in
    // which the appender may finish an hour and begin the next.
    for (int i = 0; i < 3000; ++i)
        dir.writeFile(QStringLiteral("Data/CAN-Data/ZV20CAN2015030314_%1.CAN").arg(i), {});

    TZVCAN log;
    log.init(dir.dataDir(), 0);
    canmsg20 m{};
    ASSERT_EQ(log.readcan(m, CanReadMode::Last), ZvResult::Done);
    std::vector<canmsg20> logRead{m};
    TZVFahrt history;
    history.init(historyPath);
    transport t{};
    ASSERT_EQ(history.readfahrt(t, FahrtReadMode::First), ZvResult::Done);
    std::vector<transport> historyRead{t};

    const QString report = zvpath::join(dir.root(), "appender.report");
    ASSERT_TRUE(startProgram(QStringLiteral(LOG_APPENDER_FOLDER),
                             QStringLiteral(LOG_APPENDER_NAME ".exe"), {dir.dataDir(), report}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool appenderDone = false;
    while (std::chrono::steady_clock::now() < deadline) {
        // Once the appender has ended, a round that finds nothing new means both are read.
        const bool ended = QFile::exists(report);
        bool found = false;
        if (log.readcan(m, CanReadMode::Next) == ZvResult::Done) {
            logRead.push_back(m);
            found = true;
        }
        if (history.readfahrt(t, FahrtReadMode::Next) == ZvResult::Done) {
            historyRead.push_back(t);
            found = true;
        }
        if (ended && !found) {
            appenderDone = true;
            break;
        }
        if (!found)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(appenderDone) << "the appender did not finish in time";

    ASSERT_EQ(logRead.size(), size_t{appended::recordCount});
    ASSERT_EQ(historyRead.size(), size_t{appended::recordCount});
    for (int i = 0; i < appended::recordCount; ++i) {
        EXPECT_TRUE(same(logRead[i], appended::logRecord(i))) << "log record " << i;
        EXPECT_TRUE(same(historyRead[i], appended::historyRecord(i))) << "history record " << i;
    }
    EXPECT_EQ(log.skippedrecords(), 0u);
    EXPECT_EQ(history.skippedrecords(), 0u);
}
