#pragma once

// The settings of a plant PC for the monitor's tests.
#include "shared/link/settingsfiles.h"
#include "shared/services/inidocument.h"
#include "tests/support/testdatadir.h"

#include <stdexcept>

namespace monitortest {

// "ZV2X.ini" of this PC: the shared data folder, and on the online PC a serial port for zone 1.
inline void writeSettings(const TestDataDir& dir, bool onlinePc) {
    IniDocument ini;
    ini.open(settingsfiles::settingsPath(dir.localDir()));
    ini.writeString(QStringLiteral("Directorys"), QStringLiteral("Datafolder"), dir.dataDir());
    if (onlinePc)
        ini.writeString(QStringLiteral("Zone1"), QStringLiteral("Com"), QStringLiteral("1"));
    if (!ini.save())
        throw std::runtime_error("cannot write the settings");
}

} // namespace monitortest
