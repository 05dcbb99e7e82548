/*
 * Makes event20 records out of a few numbers and gives the fixture that stores them as month files
 * and reads the files back as bytes. Records pass through bytesOf() into putMonth() before a test
 * acts, and afterwards bytes() of the same month is compared with bytesOf() of the records
 * expected. The clock is shared by the whole process, so SetUp() fixes it and TearDown() releases
 * it for the next test.
 */
#pragma once

// Small real event files for the event tests: records made from a few numbers, and a fixture
// with a data folder and a fixed clock, late in April 2015.
#include "platform/zvpath.h"
#include "shared/link/eventfilename.h"
#include "shared/model/event20.h"
#include "shared/model/zvclock.h"
#include "shared/model/zvdatetime.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace eventtest {

inline ZvDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                     int msec = 0) {
    return encodeDateTime({year, month, day, hour, minute, second, msec}).value();
}

inline ZvDateTime now() { return at(2015, 4, 29, 12); }

// An event as the first scanner makes one, its check byte filled in.
inline event20 event(uint32_t value1, ZvDateTime time, uint16_t address = 0x0300,
                     uint8_t type = 4) {
    // The braces zero what is not set below. The check byte comes last because it is computed from
    // the other fields: event(1, t) has value2 7 and source 32 by then.
    event20 e{};
    e.address = address;
    e.type = type;
    e.value1 = value1;
    e.value2 = value1 * 7;
    e.source = value1 * 32;
    e.time = time;
    e.check = event20CheckByte(e);
    return e;
}

inline event20 damaged(event20 e) {
    // XOR with a nonzero mask changes the byte whatever it was, so a right check byte becomes a
    // wrong one.
    e.check ^= 0x5A;
    return e;
}

inline QByteArray bytesOf(const std::vector<event20>& records) {
    return QByteArray(reinterpret_cast<const char*>(records.data()),
                      static_cast<qsizetype>(records.size() * sizeof(event20)));
}

inline bool same(const event20& a, const event20& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class EventFolder : public ::testing::Test {
  protected:
    void SetUp() override { zvclock::setFixed(now()); }
    void TearDown() override { zvclock::release(); }

    QString path(const QString& name) const {
        return zvpath::join(dir.dataDir(), eventDataFolderName() + u'/' + name);
    }
    QString pathOfMonth(int year, int month) const {
        // Months are counted through from year 0 with January as 0: April 2015 is 2015 * 12 + 4 -
        // 1 = 24183.
        return path(eventFileName(year * 12 + month - 1));
    }
    QString put(const QString& name, const QByteArray& bytes) const {
        return dir.writeFile("Data/" + eventDataFolderName() + u'/' + name, bytes);
    }
    QString putMonth(int year, int month, const std::vector<event20>& records,
                     const QByteArray& tail = {}) const {
        // The tail goes behind the whole records, which lets a test end the file in a part of a
        // record.
        return put(eventFileName(year * 12 + month - 1), bytesOf(records) + tail);
    }
    QByteArray bytes(const QString& file) const { return fileContent(file); }

    TestDataDir dir;
};

} // namespace eventtest
