#include "apps/main/eventscanhistory.h"

#include "platform/recordfile.h"
#include "tests/main/eventscantest.h"

#include <cstddef>
#include <utility>
#include <vector>

using namespace eventscantest;

namespace {

class EventScanHistoryTest : public EventScanTest {
  protected:
    void SetUp() override {
        EventScanTest::SetUp();
        history_ = std::make_unique<EventScanHistory>(link.transports(), 100);
    }

    transport appended(uint32_t tan) {
        transport t = withTan(tan);
        EXPECT_TRUE(history_->append(t));
        return t;
    }

    std::unique_ptr<EventScanHistory> history_;
};

// A restart takes up the events after the newest record's event: every change of the events
// before it must be on file once that record is. Under the lock the appends wait with the
// rewrites, and are read back as they will be written.
TEST_F(EventScanHistoryTest, RewritesAndAppendsWaitUntilTheEndOfTheLock) {
    ASSERT_TRUE(history_->lock());
    transport first = appended(4711);
    first.flags = transportFlagClosed;
    history_->rewrite(first);
    first.endtime = second(9);
    history_->rewrite(first);
    const transport second = appended(4712);
    EXPECT_TRUE(history().empty()) << "written before it had to be";
    transport read;
    ASSERT_EQ(history_->read(read, FahrtReadMode::AtOffset, HistoryOffset{108}), ZvResult::Done);
    EXPECT_TRUE(sameRecord(read, first)) << "the lock holder reads what it will write";

    transport later = second;
    later.flags = transportFlagClosed;
    history_->rewrite(later);
    history_->unlock();
    EXPECT_TRUE(sameHistory(history(), {transport{}, first, later}));
}

// A record on file rewritten in a tick that also appends the next record of its TAN: the rewrite
// goes first, without the link, and the link follows the appended record.
TEST_F(EventScanHistoryTest, RewriteOfARecordOnFileGoesBeforeTheAppendThatItLinksTo) {
    const transport first = appended(4714);
    ASSERT_TRUE(history_->lock());
    transport closed = first;
    closed.flags = transportFlagClosed;
    history_->rewrite(closed);
    const transport followUp = appended(4714);
    std::vector<std::pair<int64_t, int64_t>> transfers;
    const RecordFile::WriteCheck seen = [&transfers](const QString& path, int64_t pos,
                                                     int64_t length) {
        if (path.endsWith(historyFileName()))
            transfers.emplace_back(pos, length);
        return 0;
    };
    RecordFile::setWriteCheck(&seen);
    history_->unlock();
    RecordFile::setWriteCheck(nullptr);
    const std::vector<std::pair<int64_t, int64_t>> expected{
        {first.ownoffset, sizeof(transport)},
        {followUp.ownoffset, sizeof(transport)},
        {first.ownoffset + offsetof(transport, nextlink), sizeof(uint32_t)}};
    EXPECT_EQ(transfers, expected);
    closed.nextlink = followUp.ownoffset;
    EXPECT_TRUE(sameHistory(history(), {transport{}, closed, followUp}));
}

// Within one tick a follow-up of a TAN is appended and then the first record completed: the
// rewrite must not bring back the first record as it was before the append gave it its link.
TEST_F(EventScanHistoryTest, RewriteAfterAnAppendInTheSameTickKeepsTheLinkToTheFollowUp) {
    ASSERT_TRUE(history_->lock());
    transport first = appended(4713);
    const transport followUp = appended(4713);
    ASSERT_EQ(followUp.prevlink, first.ownoffset);
    first.flags = transportFlagClosed;
    history_->rewrite(first);
    history_->unlock();
    const transport onFile = history().at(first.ownoffset / sizeof(transport));
    EXPECT_EQ(onFile.flags, transportFlagClosed);
    EXPECT_EQ(onFile.nextlink, followUp.ownoffset);
}

// Mass confirm and the station panel set the confirmation bits in records that the event
// processing rewrites; an append links the earlier record of its TAN on file.
TEST_F(EventScanHistoryTest, RewriteKeepsWhatOthersPutOnFile) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "under the lock" : "without the lock");
        const std::size_t before = history().size();
        const uint32_t tan = locked ? 2 : 1;
        transport ours = appended(tan);
        const transport followUp = appended(tan);
        transport onFile = history().at(ours.ownoffset / sizeof(transport));
        onFile.flags |= transportFlagConfirmed | transportFlagNoConfirm;
        QFile file(historyPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(ours.ownoffset);
        file.write(reinterpret_cast<const char*>(&onFile), sizeof onFile);
        file.close();

        if (locked) {
            ASSERT_TRUE(history_->lock());
        }
        ours.flags = transportFlagClosed;
        history_->rewrite(ours);
        history_->unlock();
        const transport result = history().at(ours.ownoffset / sizeof(transport));
        EXPECT_EQ(result.flags,
                  transportFlagClosed | transportFlagConfirmed | transportFlagNoConfirm);
        EXPECT_EQ(result.nextlink, followUp.ownoffset);
        EXPECT_EQ(history().size(), before + 2 + (before == 0 ? 1 : 0));
    }
}

} // namespace
