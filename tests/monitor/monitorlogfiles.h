#pragma once

// Message-log files and telegrams for the monitor's tests.
#include "apps/monitor/monitorclock.h"
#include "tests/support/logtestrecords.h"

#include <QFile>

#include <initializer_list>
#include <vector>

namespace monitortest {

// A telegram as the plant sends it; position and time are set when its hour file is written.
inline canmsg20 tg(uint8_t zone, uint8_t command, std::initializer_list<uint8_t> data = {},
                   uint8_t sender = 3, uint8_t receiver = 0, uint8_t kind = canKindNormal,
                   uint8_t flags = 0) {
    return maketelegram(zone, sender, receiver, command, std::vector<uint8_t>(data), kind, flags);
}

// Stamps the telegrams as the gateway writes them into the file of an hour: record i sits at
// offset i * 32 and arrives `secondsApart` seconds after the one before, the first `firstSecond`
// seconds after the hour. Returns the records as written.
inline std::vector<canmsg20> writeHour(const TestDataDir& dir, ZvDateTime hour,
                                       std::vector<canmsg20> records, double firstSecond = 1,
                                       double secondsApart = 1) {
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].position =
            makeCanPosition(static_cast<uint32_t>(i * sizeof(canmsg20)), canLine(records[i]));
        records[i].time = hour + (firstSecond + secondsApart * double(i)) / logtest::secondsPerDay;
    }
    logtest::writeLog(dir, hour, logtest::bytesOf(records));
    return records;
}

// Writes the file of an hour with one telegram per time given in seconds after the hour; telegram
// i carries command 10 + i, so no two collapse.
inline std::vector<canmsg20> writeSeconds(const TestDataDir& dir, ZvDateTime hour,
                                          std::initializer_list<double> seconds,
                                          uint8_t firstCommand = 10) {
    std::vector<canmsg20> records;
    auto command = firstCommand;
    for (double second : seconds) {
        canmsg20 m = tg(1, command++);
        m.position = makeCanPosition(static_cast<uint32_t>(records.size() * sizeof(canmsg20)), 0);
        m.time = hour + second / logtest::secondsPerDay;
        records.push_back(m);
    }
    logtest::writeLog(dir, hour, logtest::bytesOf(records));
    return records;
}

// A clock for the page engine that the test moves, and that moves by itself by `perCall` at every
// reading, so a search that reads the clock at every record runs into its time-out.
struct StepClock {
    std::chrono::steady_clock::time_point now{};
    std::chrono::milliseconds perCall{0};

    MonitorClock clock() {
        return [this] {
            const auto t = now;
            now += perCall;
            return t;
        };
    }
};

// Appends records to the file of an hour, stamped from `firstSecond` on, as the gateway does while
// the monitor reads.
inline std::vector<canmsg20> appendHour(const TestDataDir& dir, ZvDateTime hour,
                                        std::vector<canmsg20> records, double firstSecond) {
    const QString path = logtest::logPath(dir, hour);
    QFile file(path);
    if (!file.open(QIODevice::Append))
        throw std::runtime_error("cannot append to the log");
    const auto start = static_cast<uint32_t>(file.size());
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].position =
            makeCanPosition(start + static_cast<uint32_t>(i * sizeof(canmsg20)), 0);
        records[i].time = hour + (firstSecond + double(i)) / logtest::secondsPerDay;
    }
    file.write(logtest::bytesOf(records));
    return records;
}

} // namespace monitortest
