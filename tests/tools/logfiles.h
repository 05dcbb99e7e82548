#pragma once

#include "platform/zvpath.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvdatetime.h"
#include "tests/support/testdatadir.h"

#include <QFile>
#include <QString>

#include <stdexcept>

// Message-log files of a test plant whose last write lies a given number of days before a fixed
// "now".
namespace logfiles {

inline constexpr ZvDateTime now = 45000.5; // noon, exact in binary

inline QString canData(const TestDataDir& dir) {
    return zvpath::folder(zvpath::join(dir.dataDir(), canDataFolderName()));
}

// A file of `size` bytes in "CAN-Data" written `days` before now.
inline QString make(const TestDataDir& dir, const QString& name, double days, int size = 64) {
    const QString path =
        dir.writeFile(QStringLiteral("Data/CAN-Data/") + name, QByteArray(size, 'x'));
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(toQDateTime(now - days), QFileDevice::FileModificationTime))
        throw std::runtime_error("cannot date test file " + path.toStdString());
    return path;
}

} // namespace logfiles
