#pragma once

// Message-log records and files for the tests of the log readers and the log repair.
#include "platform/zvpath.h"
#include "shared/model/canmsg20.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvclock.h"
#include "shared/model/zvdatetime.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace logtest {

inline ZvDateTime at(int day, int hour, int minute = 0, int second = 0, int msec = 0) {
    return encodeDateTime({2015, 3, day, hour, minute, second, msec}).value();
}

// Start of an hour of 3 March 2015.
inline ZvDateTime hour(int h) { return at(3, h); }

inline canmsg20 message(uint32_t offset, ZvDateTime time, uint8_t command = 2, uint8_t line = 0) {
    canmsg20 m{};
    m.position = makeCanPosition(offset, line);
    m.zone = 1;
    m.command = command;
    m.kind = canKindNormal;
    m.time = time;
    return m;
}

inline QByteArray bytesOf(const std::vector<canmsg20>& records) {
    return QByteArray(reinterpret_cast<const char*>(records.data()),
                      static_cast<qsizetype>(records.size() * sizeof(canmsg20)));
}

inline std::vector<canmsg20> recordsOf(const QByteArray& bytes) {
    return recordsIn<canmsg20>(bytes);
}

inline constexpr double secondsPerDay = 86'400.0;
inline constexpr double minutesPerDay = 1'440.0;

// Whole records in order, numbered in their commands; record i is stamped 1 + i steps after the
// hour, a step being a day divided by stepsPerDay.
inline std::vector<canmsg20> hourOfRecords(ZvDateTime hour, int count, uint8_t firstCommand = 10,
                                           double stepsPerDay = secondsPerDay) {
    std::vector<canmsg20> records;
    for (int i = 0; i < count; ++i)
        records.push_back(message(static_cast<uint32_t>(i * sizeof(canmsg20)),
                                  hour + (1 + i) / stepsPerDay,
                                  static_cast<uint8_t>(firstCommand + i)));
    return records;
}

inline bool sameRecord(const canmsg20& a, const canmsg20& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline QString logFolder(const TestDataDir& dir) {
    return zvpath::join(dir.dataDir(), canDataFolderName());
}

inline QString logPath(const TestDataDir& dir, ZvDateTime hour) {
    return zvpath::join(logFolder(dir), canLogFileName(hour));
}

inline QString writeLog(const TestDataDir& dir, ZvDateTime hour, const QByteArray& bytes) {
    return dir.writeFile("Data/CAN-Data/" + canLogFileName(hour), bytes);
}

// A data folder, and this PC's clock standing at 16:30 on 3 March 2015 while a test runs.
class LogTest : public ::testing::Test {
  protected:
    void SetUp() override { zvclock::setFixed(at(3, 16, 30)); }
    void TearDown() override { zvclock::release(); }

    TestDataDir dir;
};

} // namespace logtest
