#pragma once

// A plant PC for the scanner tests: a data folder, the plant link opened on it, the gateway's
// own log writer to put telegrams into the message log, and this PC's clock standing at 16:30 on
// 3 March 2015 while a test runs.
#include "apps/gateway/canlogwriter.h"
#include "platform/zvpath.h"
#include "shared/link/eventfilename.h"
#include "shared/link/zvfe.h"
#include "shared/model/canmsg20.h"
#include "shared/model/event20.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvclock.h"
#include "shared/model/zvdatetime.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace scantest {

inline ZvDateTime at(int hour, int minute = 0, int second = 0, int msec = 0) {
    return encodeDateTime({2015, 3, 3, hour, minute, second, msec}).value();
}

inline ZvDateTime clockNow() { return at(16, 30); }

inline constexpr ZvDateTime oneSecond = 1.0 / 86'400.0;

// A telegram of the plant; the length is the number of data bytes unless given.
inline canmsg20 telegram(uint8_t zone, uint8_t sender, uint8_t receiver, uint8_t command,
                         const std::vector<uint8_t>& data,
                         std::optional<uint8_t> length = std::nullopt) {
    canmsg20 t = maketelegram(zone, sender, receiver, command, data);
    if (length)
        t.length = *length;
    return t;
}

// A message that a program of the PC puts into the log.
inline canmsg20 pcMessage(const std::vector<uint8_t>& data, uint8_t command = 155) {
    return maketelegram(0, 252, 0, command, data, canKindPcMessage, canFlagExtended);
}

template <typename Record> bool sameBytes(const Record& a, const Record& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class ScanTest : public ::testing::Test {
  protected:
    explicit ScanTest(LinkMode mode = LinkMode::Viewer) : m_mode(mode) {}

    void SetUp() override {
        zvclock::setFixed(clockNow());
        ASSERT_TRUE(link.init(dir.dataDir(), m_mode));
    }
    void TearDown() override { zvclock::release(); }

    // Appends t, stamped with time, as the gateway does; gives the record as stored.
    canmsg20 log(canmsg20 t, ZvDateTime time) {
        t.time = time;
        EXPECT_EQ(writer.writecanlog(t), ZvResult::Done);
        return t;
    }
    // Appends raw bytes to the log file of an hour, as a damaged or foreign writer would.
    QString logBytes(ZvDateTime hour, const QByteArray& bytes) const {
        const QString path = logPath(hour);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::Append));
        file.write(bytes);
        return path;
    }
    QString logPath(ZvDateTime hour) const {
        return zvpath::join(zvpath::join(dir.dataDir(), canDataFolderName()), canLogFileName(hour));
    }
    QString eventPath(ZvDateTime time) const {
        return zvpath::join(zvpath::join(dir.dataDir(), eventDataFolderName()), eventdbname(time));
    }
    // The events of the month of time as they are stored.
    std::vector<event20> events(ZvDateTime time = clockNow()) const {
        return recordsIn<event20>(fileContent(eventPath(time)));
    }

    TestDataDir dir;
    TZVFE link;
    CanLogWriter writer{dir.dataDir()};

  private:
    LinkMode m_mode;
};

// An event as the first scanner makes it from a stored telegram, its check byte filled in.
inline event20 eventOf(const canmsg20& t, uint8_t type, uint16_t address, uint32_t value1,
                       uint32_t value2) {
    event20 e{};
    e.address = address;
    e.type = type;
    e.value1 = value1;
    e.value2 = value2;
    e.source = canOffset(t);
    e.time = t.time;
    e.check = event20CheckByte(e);
    return e;
}

} // namespace scantest
