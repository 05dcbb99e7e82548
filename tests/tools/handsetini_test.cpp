/*
 * Checks how the handset's zone is read from and saved to its ini file. The tests write the file
 * as raw bytes and read it through handsetini or, for single keys, through an IniDocument of their
 * own, so a saved value is confirmed apart from the code under test. Whatever the file holds in
 * these cases, the zone read back lies between 1 and 254.
 */
#include "apps/tools/programmer/handsetini.h"

#include "shared/services/inidocument.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class HandsetIni : public ::testing::Test {
  protected:
    QString path() const { return handsetini::path(dir.localDir()); }
    // The path is spelled out here and must name the same file as path(), since the saving test
    // writes through one and reads through the other.
    void write(const QByteArray& content) const {
        dir.writeFile(QStringLiteral("Public/Velmora/Zelva2x/ZV20Programmer.ini"), content);
    }
    // A new document is opened at each call, so the answer comes from the file as it is now. No
    // value means the key is absent, which differs from an empty text.
    std::optional<QString> value(const QString& section, const QString& key) const {
        IniDocument ini;
        ini.open(path());
        QString text;
        if (!ini.readValue(section, key, text))
            return std::nullopt;
        return text;
    }

    TestDataDir dir;
};

TEST_F(HandsetIni, LiesInTheLocalDataDirectory) {
    EXPECT_EQ(path(), dir.localDir() + "ZV20Programmer.ini");
    EXPECT_EQ(handsetini::path(QString()), QString()) << "never relative to the current directory";
}

struct ZoneCase {
    const char* what;
    std::optional<QByteArray> content;
    int zone;
    bool reported;
};

TEST_F(HandsetIni, ZoneReadBackIsAlwaysAZone) {
    // A number out of range is moved to the nearest zone and reported, as 70000 to 254 or -4 to 1.
    // A missing key or a text that is no number gives zone 1 without a report.
    const ZoneCase cases[] = {
        {"no file", std::nullopt, 1, false},
        {"no key", "[Main]\r\nTop=5\r\n", 1, false},
        {"a zone", "[zone]\r\nzone=17\r\n", 17, false},
        {"the top zone", "[zone]\r\nzone=254\r\n", 254, false},
        {"no number", "[zone]\r\nzone=seven\r\n", 1, false},
        {"zero", "[zone]\r\nzone=0\r\n", 1, true},
        {"the broadcast address", "[zone]\r\nzone=255\r\n", 254, true},
        {"far too high", "[zone]\r\nzone=70000\r\n", 254, true},
        {"negative", "[zone]\r\nzone=-4\r\n", 1, true},
    };
    for (const ZoneCase& c : cases) {
        placeFile(path(), c.content);
        CapturedWarnings warnings("zelva.programmer");
        EXPECT_EQ(handsetini::readzone(path()), c.zone) << c.what;
        EXPECT_EQ(warnings.messages().size(), c.reported ? 1 : 0) << c.what;
    }
}

TEST_F(HandsetIni, SavingTheZoneKeepsThePlacement) {
    write("[Main]\r\nIniExists=True\r\nTop=40\r\n[zone]\r\nzone=3\r\n");
    ASSERT_TRUE(handsetini::savezone(path(), 12));
    // Only the zone may change: the window placement shares this file and would be lost if saving
    // wrote it anew.
    EXPECT_EQ(value("zone", "zone"), "12");
    EXPECT_EQ(value("Main", "Top"), "40");
    EXPECT_EQ(handsetini::readzone(path()), 12);
}

TEST_F(HandsetIni, SavingWithoutALocalDataDirectoryFails) {
    QString error;
    EXPECT_FALSE(handsetini::savezone(QString(), 12, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
