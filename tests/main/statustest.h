#pragma once

// The device status files and the display image file of a plant PC whose main program has
// opened the plant link as the server, so that all of them exist empty.
#include "shared/link/properties.h"
#include "shared/model/progdisplay.h"
#include "shared/model/statusfile.h"
#include "shared/model/zvstatus.h"
#include "tests/main/scantest.h"

#include <QFile>

namespace scantest {

template <typename Record> Record recordOnFile(const QString& path, qint64 index) {
    Record r{};
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.seek(index * qint64{sizeof(Record)}))
        file.read(reinterpret_cast<char*>(&r), sizeof r);
    return r;
}

template <typename Record> Record emptyRecord(uint16_t id) {
    Record r{};
    r.id = id;
    return r;
}

// Zone settings of the tests: zones 2 and 4 have serial ports on this PC, zone 5 has none.
inline properties portsOfZones2And4() {
    properties p;
    p.com[2] = ComPort{1};
    p.com[4] = ComPort{2};
    return p;
}

class ServerTest : public ScanTest {
  protected:
    ServerTest() : ScanTest(LinkMode::Server) {}

    zvstatus status(uint16_t id) const {
        return recordOnFile<zvstatus>(statusFilePath(dir.dataDir()), id);
    }
    zvstatus2 status2(uint16_t id) const {
        return recordOnFile<zvstatus2>(status2FilePath(dir.dataDir()), id);
    }
    progdisplay imageOnFile(uint8_t zone) const {
        return recordOnFile<progdisplay>(zvpath::join(dir.dataDir(), progDisplayFileName()), zone);
    }
    // Puts records on file as another writer would.
    void putRecord(const zvstatus& s) {
        StatusFiles files(dir.dataDir());
        ASSERT_EQ(files.writestatus(s), ZvResult::Done);
    }
    void putRecord(const zvstatus2& s2) {
        StatusFiles files(dir.dataDir());
        ASSERT_EQ(files.writestatus2(s2), ZvResult::Done);
    }
};

} // namespace scantest
