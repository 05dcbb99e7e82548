#pragma once

// A plant PC for the tests of the event processing: the scanner tests' data folder and plant
// link (on the master history), the block transfer, events written into the event files as the
// first scanner writes them, and a clock the tests move for the deferred completions.
#include "apps/main/eventscan.h"
#include "shared/plant/blocktrans.h"
#include "shared/plant/historylock.h"
#include "tests/main/scantest.h"
#include "tests/support/transportrecords.h"

#include <memory>
#include <vector>

namespace eventscantest {

using scantest::at;

inline constexpr uint8_t zone = 3;
inline constexpr uint16_t zoneAddress = 0x0300;

// The time of the n-th second of the tests' plant, from 16:00.
inline ZvDateTime second(double n) { return at(16) + n * scantest::oneSecond; }

class EventScanTest : public scantest::ScanTest {
  protected:
    EventScanTest() : ScanTest(LinkMode::Writer) {}

    void SetUp() override {
        ScanTest::SetUp();
        blocks = std::make_unique<TBlockTrans>(link);
    }

    EventScanOptions options() {
        EventScanOptions o;
        o.clock = [this] { return clock; };
        return o;
    }
    std::unique_ptr<TEventScan> makeScan(EventScanHooks hooks = {}) {
        return std::make_unique<TEventScan>(link, *blocks, std::move(hooks), options());
    }

    // Appends an event as the first scanner writes it; gives its record number.
    EventRecordNo event(uint8_t type, uint16_t address, uint32_t value1, uint32_t value2,
                        ZvDateTime time) {
        const auto n = static_cast<uint32_t>(events(time).size());
        event20 e{};
        e.address = address;
        e.type = type;
        e.value1 = value1;
        e.value2 = value2;
        e.time = time;
        EXPECT_EQ(link.writeevent(e), ZvResult::Done);
        return EventRecordNo{n};
    }

    QString historyPath() const { return masterHistoryPath(dir.dataDir()); }
    std::vector<transport> history() const {
        return recordsIn<transport>(fileContent(historyPath()));
    }
    void writeHistory(const std::vector<transport>& records) const {
        QByteArray bytes(reinterpret_cast<const char*>(records.data()),
                         static_cast<qsizetype>(records.size() * sizeof(transport)));
        placeFile(historyPath(), bytes);
    }

    ZvDateTime clock = at(16);
    std::unique_ptr<TBlockTrans> blocks;
};

// A record as the event processing leaves it: fields the tests name, the rest 0.
struct Expected {
    uint32_t own = 0;
    uint32_t tan = 0;
    uint16_t send = 0;
    uint16_t dest = 0;
    uint32_t dest1 = 0;
    uint32_t dest2 = 0;
    ZvDateTime start = 0;
    ZvDateTime last = 0;
    ZvDateTime end = 0;
    uint32_t recno = 0;
    int16_t error = 0;
    uint32_t prev = 0;
    uint32_t next = 0;
    uint16_t flags = 0;
};

inline transport record(const Expected& e) {
    transport t{};
    t.ownoffset = e.own;
    t.tan = e.tan;
    t.sendstation = e.send;
    t.deststation = e.dest;
    t.dest[0] = e.dest1;
    t.dest[1] = e.dest2;
    t.starttime = e.start;
    t.lasttime = e.last;
    t.endtime = e.end;
    t.eventrecord = e.recno;
    t.error = e.error;
    t.prevlink = e.prev;
    t.nextlink = e.next;
    t.flags = e.flags;
    return t;
}

// Compares two records byte for byte, naming the fields that differ.
::testing::AssertionResult sameRecord(const transport& actual, const transport& expected);
::testing::AssertionResult sameHistory(const std::vector<transport>& actual,
                                       const std::vector<transport>& expected);

} // namespace eventscantest
