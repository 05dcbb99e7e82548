/*
 * Checks how the language tool's settings are read from and written to its INI file, each test in
 * a temporary folder. One test covers the values used when there is no file, one writes settings
 * and reads them back, and one starts from a file written by hand.
 */
#include "apps/tools/languagetool/languagetoolsettings.h"
#include "platform/zvpath.h"
#include "shared/services/formini.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

TEST(LanguageToolSettings, DefaultsWithoutAFile) {
    TestDataDir dir;
    TFormIni ini;
    const LanguageToolSettings settings =
        readLanguageToolSettings(ini, languageToolSettingsPath(dir.localDir()));
    EXPECT_EQ(settings.directory, u"none"_s);
    EXPECT_EQ(settings.set, TextSet::Zelva);
    EXPECT_EQ(settings.language, 0);
    // The directory "none" stands for no folder chosen yet, so the folder passed in is used. A
    // real directory, as in the next test, wins over it.
    EXPECT_EQ(workingDirectory(settings, u"/opt/zelva/"_s), u"/opt/zelva/"_s);
}

TEST(LanguageToolSettings, WrittenAndReadBack) {
    TestDataDir dir;
    const QString path = languageToolSettingsPath(dir.localDir());
    EXPECT_TRUE(path.endsWith(u"/Velmora/Zelva2x/ZV20LanguageTool.INI"_s));
    TFormIni ini;
    LanguageToolSettings settings;
    settings.directory = dir.dataDir();
    settings.set = TextSet::K72F;
    settings.language = 9;
    ASSERT_TRUE(writeLanguageToolSettings(ini, path, settings, nullptr));
    const QByteArray file = fileContent(path);
    EXPECT_TRUE(file.contains("[Programm]\r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("\r\nzelva=False\r\n")) << file.toStdString();

    // A second TFormIni does the reading, so the values have to come from the file and not from
    // the object that wrote it.
    TFormIni other;
    const LanguageToolSettings read = readLanguageToolSettings(other, path);
    EXPECT_EQ(read.directory, dir.dataDir());
    EXPECT_EQ(read.set, TextSet::K72F);
    EXPECT_EQ(read.language, 9);
    EXPECT_EQ(workingDirectory(read, u"/opt/zelva/"_s), dir.dataDir());
}

TEST(LanguageToolSettings, LanguageIsReadAsItStands) {
    TestDataDir dir;
    const QString path = dir.writeFile(u"Public/Velmora/Zelva2x/ZV20LanguageTool.INI"_s,
                                       "[Programm]\r\nlanguage=40\r\nzelva=False\r\n");
    TFormIni ini;
    const LanguageToolSettings settings = readLanguageToolSettings(ini, path);
    EXPECT_EQ(settings.language, 40); // the editor turns it into Deutsch
    EXPECT_EQ(settings.set, TextSet::K72F);
}

} // namespace
