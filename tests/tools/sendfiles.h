#pragma once

#include "platform/zvpath.h"
#include "shared/link/sendfilename.h"
#include "shared/model/canmsg20.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvdatetime.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <vector>

// The send file of a test plant, made empty as the gateway makes it, and the telegrams that
// programs appended to it.
namespace sendfiles {

inline QString make(const TestDataDir& dir) {
    const ZvDateTime day = encodeDateTime({2024, 3, 5}).value();
    return dir.writeFile(
        QStringLiteral("Data/") + canDataFolderName() + u'/' + sendFileName(day, 0), {});
}

inline std::vector<canmsg20> telegrams(const QString& path) {
    return recordsIn<canmsg20>(fileContent(path));
}

// The key codes of the telegrams, in file order.
inline std::vector<int> keycodes(const QString& path) {
    std::vector<int> codes;
    for (const canmsg20& m : telegrams(path))
        codes.push_back(m.data[0]);
    return codes;
}

} // namespace sendfiles
