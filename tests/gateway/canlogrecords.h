#pragma once

#include "shared/model/canmsg20.h"

#include <QFile>
#include <QString>

#include <cstring>
#include <vector>

// The whole records of a message-log file as stored; the bytes of a torn tail in *tail.
inline std::vector<canmsg20> canLogRecords(const QString& path, qint64* tail = nullptr) {
    QFile file(path);
    std::vector<canmsg20> records;
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QByteArray bytes = file.readAll();
    records.resize(static_cast<size_t>(bytes.size()) / sizeof(canmsg20));
    std::memcpy(records.data(), bytes.constData(), records.size() * sizeof(canmsg20));
    if (tail)
        *tail = bytes.size() % qint64{sizeof(canmsg20)};
    return records;
}
