#include "apps/main/eventscanner.h"

#include "tests/main/scantest.h"

#include <QDir>
#include <QFile>

#include <vector>

using namespace scantest;

namespace {

canmsg20 start(uint8_t from) { return telegram(1, 0, 255, 150, {from, 9, 0, 0, 0, 1}); }
canmsg20 done(uint8_t tan) { return telegram(1, 0, 255, 151, {0, 0, 0, 0, tan}); }
canmsg20 poll() { return telegram(1, 0, 3, 2, {}); }

class ScanStartTest : public ScanTest {
  protected:
    // A scanner started afresh, as the thread does after a start or an error, run until the log
    // has nothing new.
    ScanStart scanFromStart() {
        EventScanner scanner(link, {});
        EXPECT_TRUE(scanner.findstart());
        while (scanner.scanone() == ZvResult::Done) {
        }
        return scanner.startkind();
    }
    // The sources of the events of the month, in file order: which telegrams made them.
    std::vector<uint32_t> eventSources() const {
        std::vector<uint32_t> sources;
        for (const event20& e : events())
            sources.push_back(e.source);
        return sources;
    }
    std::vector<ZvDateTime> eventTimes() const {
        std::vector<ZvDateTime> times;
        for (const event20& e : events())
            times.push_back(e.time);
        return times;
    }
};

} // namespace

TEST_F(ScanStartTest, ARestartGoesOnAfterTheTelegramOfTheLastEvent) {
    const canmsg20 a = log(start(1), at(14, 0, 1));
    log(poll(), at(14, 0, 2));
    const canmsg20 b = log(done(1), at(14, 0, 3));
    log(poll(), at(14, 0, 4));
    EXPECT_EQ(scanFromStart(), ScanStart::LogStart);

    const canmsg20 c = log(start(2), at(14, 0, 5));
    log(poll(), at(14, 0, 6));
    const canmsg20 d = log(done(2), at(15, 0, 1));
    EXPECT_EQ(scanFromStart(), ScanStart::AfterLastEvent);

    EXPECT_EQ(eventTimes(), (std::vector<ZvDateTime>{a.time, b.time, c.time, d.time}));
    EXPECT_EQ(eventSources(), (std::vector<uint32_t>{0, 64, 128, 0}));
}

// The hourly file of the last event's telegram is gone (deleted by hand, or by the clean-up):
// the scan goes on with the first telegram after that event, not with the whole log again.
TEST_F(ScanStartTest, WhenTheTelegramOfTheLastEventIsGoneTheScanGoesOnAfterItsTime) {
    const canmsg20 old = log(start(1), at(13, 0, 1));
    const canmsg20 last = log(start(2), at(14, 10));
    scanFromStart();
    ASSERT_EQ(events().size(), 2u);

    log(done(2), at(14, 20));
    const canmsg20 later = log(done(3), at(15, 0, 1));
    ASSERT_TRUE(QFile::remove(logPath(at(14))));
    EXPECT_EQ(scanFromStart(), ScanStart::AfterLastEventTime);

    EXPECT_EQ(eventTimes(), (std::vector<ZvDateTime>{old.time, last.time, later.time}));
}

// A repair of a damaged log file moves the records after the damage to other offsets: the
// record now at the event's offset is another telegram, which must still become an event.
TEST_F(ScanStartTest, ARecordAtTheEventsOffsetWithAnotherTimeIsNotTheEventsTelegram) {
    const canmsg20 a = log(start(1), at(14, 0, 1));
    const canmsg20 b = log(done(1), at(14, 0, 2));
    scanFromStart();
    ASSERT_EQ(eventSources(), (std::vector<uint32_t>{0, 32}));

    // The file as a repair leaves it when the first record was damaged: b at offset 0, then a
    // telegram that arrived after the scanner stopped.
    canmsg20 moved = b;
    moved.position = makeCanPosition(0, canLine(b));
    canmsg20 next = start(3);
    next.position = makeCanPosition(32, 0);
    next.time = at(14, 0, 3);
    QFile::remove(logPath(at(14)));
    logBytes(at(14), QByteArray(reinterpret_cast<const char*>(&moved), sizeof moved) +
                         QByteArray(reinterpret_cast<const char*>(&next), sizeof next));
    EXPECT_EQ(scanFromStart(), ScanStart::AfterLastEventTime);

    EXPECT_EQ(eventTimes(), (std::vector<ZvDateTime>{a.time, b.time, next.time}));
}

TEST_F(ScanStartTest, ADamagedLastEventCountsAsNotWritten) {
    const canmsg20 a = log(start(1), at(14, 0, 1));
    const canmsg20 b = log(done(1), at(14, 0, 2));
    scanFromStart();
    QByteArray bytes = fileContent(eventPath(at(14)));
    ASSERT_EQ(bytes.size(), 48);
    bytes[24 + 4] = char(bytes[24 + 4] ^ 0x40); // value 1 of the second event
    placeFile(eventPath(at(14)), bytes);

    EXPECT_EQ(scanFromStart(), ScanStart::AfterLastEvent);
    const std::vector<event20> all = events();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].time, a.time);
    EXPECT_EQ(all[2].time, b.time) << "b's event is made again";
    EXPECT_EQ(all[2].value1, 1u);
}

TEST_F(ScanStartTest, WithoutAnyEventTheFirstValidTelegramOfTheLogIsHandled) {
    enum class Before { Nothing, OffPosition, OtherHour, TooOldFile };
    struct Case {
        const char* what;
        Before before; // what stands in the log before the first valid telegram
    };
    const Case cases[] = {
        {"a clean log", Before::Nothing},
        {"a first record off its position", Before::OffPosition},
        {"a first record stamped with the hour of a later file", Before::OtherHour},
        {"a first file older than any valid time", Before::TooOldFile},
    };
    for (const Case& c : cases) {
        TestDataDir other;
        TZVFE otherLink;
        ASSERT_TRUE(otherLink.init(other.dataDir(), LinkMode::Viewer));
        CanLogWriter otherWriter(other.dataDir());
        const auto append = [&](canmsg20 t, ZvDateTime time) {
            t.time = time;
            EXPECT_EQ(otherWriter.writecanlog(t), ZvResult::Done);
            return t;
        };
        const auto putFirst = [&](uint32_t position, ZvDateTime time) {
            canmsg20 bad = start(7);
            bad.position = position;
            bad.time = time;
            other.writeFile("Data/CAN-Data/" + canLogFileName(at(14)),
                            QByteArray(reinterpret_cast<const char*>(&bad), sizeof bad));
        };
        switch (c.before) {
        case Before::Nothing:
            break;
        case Before::OffPosition:
            putFirst(64, at(14));
            break;
        case Before::OtherHour:
            putFirst(0, at(15));
            break;
        case Before::TooOldFile:
            append(start(7), encodeDateTime({2006, 12, 31, 23, 30}).value());
            break;
        }
        const canmsg20 first = append(start(1), at(14, 0, 1));
        append(done(1), at(14, 0, 2));
        append(start(3), at(15, 0, 1));

        EventScanner scanner(otherLink, {});
        ASSERT_TRUE(scanner.findstart()) << c.what;
        while (scanner.scanone() == ZvResult::Done) {
        }
        EXPECT_EQ(scanner.startkind(), ScanStart::LogStart) << c.what;
        const std::vector<event20> made = recordsIn<event20>(fileContent(zvpath::join(
            zvpath::join(other.dataDir(), eventDataFolderName()), eventdbname(at(14)))));
        ASSERT_EQ(made.size(), 3u) << c.what;
        EXPECT_EQ(made[0].time, first.time) << c.what;
        EXPECT_EQ(made[0].type, 2) << c.what;
    }
}

TEST_F(ScanStartTest, WithoutALogThereIsNoStartUntilATelegramArrives) {
    EventScanner scanner(link, {});
    EXPECT_FALSE(scanner.findstart()) << "no CAN-Data folder";
    QDir().mkpath(zvpath::join(dir.dataDir(), canDataFolderName()));
    logBytes(at(14), QByteArray());
    EXPECT_FALSE(scanner.findstart()) << "an empty log file";
    logBytes(at(14), QByteArray(10, '\x01'));
    EXPECT_FALSE(scanner.findstart()) << "a torn record only";

    QFile::remove(logPath(at(14)));
    const canmsg20 first = log(start(1), at(14, 0, 1));
    ASSERT_TRUE(scanner.findstart());
    EXPECT_EQ(scanner.scanone(), ZvResult::Done);
    EXPECT_EQ(scanner.scanone(), ZvResult::NoMore);
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].time, first.time);
}

// With the last event's telegram gone and nothing later in the log, the scanner waits for the
// next telegram and never turns the older ones into events again.
TEST_F(ScanStartTest, AScannerWaitsForATelegramLaterThanTheLastEvent) {
    log(start(1), at(13, 0, 1));
    log(start(2), at(14, 0, 1));
    scanFromStart();
    ASSERT_TRUE(QFile::remove(logPath(at(14))));

    EventScanner scanner(link, {});
    EXPECT_FALSE(scanner.findstart());
    const canmsg20 next = log(done(2), at(15, 0, 1));
    ASSERT_TRUE(scanner.findstart());
    while (scanner.scanone() == ZvResult::Done) {
    }
    const std::vector<event20> all = events();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].time, next.time);
}
