#pragma once

// A message log written by the gateway's own log writer, the block telegrams a central control
// and the gateway put into it, and the event files the block watch writes: for the tests of the
// block transfer.
#include "apps/gateway/canlogwriter.h"
#include "platform/zvpath.h"
#include "shared/link/eventfilename.h"
#include "shared/model/blocktelegrams.h"
#include "shared/model/canmsg20.h"
#include "shared/model/deviceid.h"
#include "shared/model/event20.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvclock.h"
#include "shared/model/zvdatetime.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

namespace blocktest {

// 3 March 2015, the day the tests' clock stands on (at 16:30).
inline ZvDateTime at(int hour, int minute = 0, int second = 0, int msec = 0) {
    return encodeDateTime({2015, 3, 3, hour, minute, second, msec}).value();
}

inline canmsg20 start(uint8_t zone, uint8_t sender, uint16_t block, uint8_t kind, uint8_t length,
                      uint8_t receiver = pcAddress, uint8_t d2 = blocktransfer::startToAll) {
    return maketelegram(
        zone, sender, receiver, blocktransfer::commandStart,
        {static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block), d2, kind, 0, length});
}

inline canmsg20 data(uint8_t zone, uint8_t sender, const std::vector<uint8_t>& bytes,
                     uint8_t kind = blocktransfer::dataKind, uint8_t receiver = broadcastAddress) {
    return maketelegram(zone, sender, receiver, blocktransfer::commandData, bytes, kind,
                        canFlagExtended);
}

inline canmsg20 end(uint8_t zone, uint8_t sender, uint16_t block, uint16_t sum,
                    uint8_t receiver = pcAddress) {
    return maketelegram(zone, sender, receiver, blocktransfer::commandEnd,
                        {static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block),
                         static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)});
}

// The reply as the gateway sends it: sender and receiver of the request, swapped.
inline canmsg20 reply(uint8_t zone, uint8_t to, uint16_t block, uint8_t code,
                      uint8_t from = pcAddress) {
    return maketelegram(zone, from, to, blocktransfer::commandReply,
                        {static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block), code},
                        canKindNormal, canFlagExtended);
}

inline uint16_t byteSum(const std::vector<uint8_t>& bytes) {
    return static_cast<uint16_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

inline std::vector<uint8_t> counting(int n, int first = 1) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < n; ++i)
        bytes.push_back(static_cast<uint8_t>(first + i * 7));
    return bytes;
}

inline std::vector<event20> eventsOnFile(const QString& path) {
    return recordsIn<event20>(fileContent(path));
}

// A data folder, a log written through the gateway's writer, and the PC's clock at 16:30.
class BlockLogTest : public ::testing::Test {
  protected:
    void SetUp() override { zvclock::setFixed(at(16, 30)); }
    void TearDown() override { zvclock::release(); }

    // Logs the telegram as received at time; returns it as logged (with its position word).
    canmsg20 log(canmsg20 m, ZvDateTime time) {
        m.time = time;
        EXPECT_EQ(writer.writecanlog(m), ZvResult::Done);
        return m;
    }

    QString logPath(ZvDateTime time) const {
        return zvpath::join(dir.dataDir(), canDataFolderName() + "/" + canLogFileName(time));
    }
    QString eventPath() const {
        return zvpath::join(dir.dataDir(), QStringLiteral("Event-Data/ZV20Events201503.zvw"));
    }

    TestDataDir dir;
    CanLogWriter writer{dir.dataDir()};
};

} // namespace blocktest

namespace blocktest {

// The whole telegrams of a send or log file.
inline std::vector<canmsg20> recordsOf(const QString& path) {
    return recordsIn<canmsg20>(fileContent(path));
}

} // namespace blocktest
