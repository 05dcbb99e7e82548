#pragma once

#include "shared/model/transport.h"
#include "tests/support/testfiles.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>

// A transport as the tests of the history append it: a TAN, a sending station and no error.
inline transport withTan(uint32_t tan, uint16_t station = 0x0105) {
    transport t{};
    t.tan = tan;
    t.sendstation = station;
    t.error = transportNoError;
    return t;
}

// The record at offset in the history at path; a zero record where the file holds no whole one.
inline transport transportOnFile(const QString& path, uint32_t offset) {
    transport t{};
    const QByteArray bytes = fileContent(path).mid(offset, sizeof t);
    if (bytes.size() == sizeof t)
        std::memcpy(&t, bytes.constData(), sizeof t);
    return t;
}
