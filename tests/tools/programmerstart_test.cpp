/*
 * Checks what programmerstart takes from the settings for the programmer tool: the data folder and
 * the path of the ini file, with an empty folder and one warning when no settings were written.
 */
#include "apps/tools/programmer/programmerstart.h"

#include "shared/link/zvsettings.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"
#include "tests/tools/toolsettings.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgrammerStart, TakesDataFolderAndTheHandsetsSettingsFile) {
    TestDataDir dir;
    writeSettings(dir);
    TLanguage language;
    TSettings settings(language);
    const ProgrammerStart start = programmerstart(settings, language);
    EXPECT_EQ(start.dataFolder, dir.dataDir());
    EXPECT_EQ(start.iniPath, dir.localDir() + "ZV20Programmer.ini");
    // The file name is static in TFormIni, so programmerstart changes it for the whole process and
    // it stays set after this test.
    EXPECT_EQ(TFormIni::getfilename(), start.iniPath) << "the placement goes there too";
}

TEST(ProgrammerStart, WithoutADataFolderItSaysSo) {
    TestDataDir dir;
    TLanguage language;
    TSettings settings(language);
    CapturedWarnings warnings("zelva.programmer");
    const ProgrammerStart start = programmerstart(settings, language);
    EXPECT_TRUE(start.dataFolder.isEmpty());
    EXPECT_EQ(warnings.messages().size(), 1);
}

} // namespace
