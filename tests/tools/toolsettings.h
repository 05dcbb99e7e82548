/*
 * Prepares the settings file in a test PC's local data directory, with language 0 and the shared
 * data folder, so that a tool started afterwards finds both; a failed save fails the test.
 */
#pragma once

#include "shared/link/settingsfiles.h"
#include "shared/services/inidocument.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

// "ZV2X.ini" of a test PC naming its shared data folder.
inline void writeSettings(const TestDataDir& dir) {
    IniDocument settings;
    settings.open(settingsfiles::settingsPath(dir.localDir()));
    settings.writeString(QStringLiteral("Program"), QStringLiteral("Language"),
                         QStringLiteral("0"));
    settings.writeString(QStringLiteral("Directorys"), QStringLiteral("Datafolder"), dir.dataDir());
    ASSERT_TRUE(settings.save());
}
