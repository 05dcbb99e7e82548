/*
 * Checks that filemanagerstart takes its folders from the settings when they exist, and otherwise
 * logs warnings and still returns, with an empty data folder.
 */
#include "apps/tools/filemanager/filemanagerstart.h"

#include "shared/link/zvsettings.h"
#include "shared/services/language.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"
#include "tests/tools/toolsettings.h"

#include <gtest/gtest.h>

namespace {

TEST(FileManagerStart, TakesTheDataFolderOfTheSettings) {
    TestDataDir dir;
    // The settings must be written before filemanagerstart runs; the next test leaves this out and
    // gets the empty folder.
    writeSettings(dir);
    TLanguage language;
    TSettings settings(language);
    const FileManagerStart start = filemanagerstart(settings, language);
    EXPECT_EQ(start.dataFolder, dir.dataDir());
    EXPECT_EQ(start.settings.dirs.localdir, dir.localDir());
}

TEST(FileManagerStart, WithoutSettingsOrLanguageFileItReportsAndCarriesOn) {
    TestDataDir dir;
    TLanguage language;
    TSettings settings(language);
    CapturedWarnings warnings("zelva.filemanager");
    const FileManagerStart start = filemanagerstart(settings, language);
    EXPECT_TRUE(start.dataFolder.isEmpty()) << "no data folder, never a relative one";
    // Written to standard error: the tool may run with nobody to confirm a message box.
    EXPECT_TRUE(warnings.messages().contains("No language-file available!"))
        << warnings.messages().join('|').toStdString();
    // The exact count also catches a report that is repeated or added.
    EXPECT_EQ(warnings.messages().size(), 2);
}

} // namespace
