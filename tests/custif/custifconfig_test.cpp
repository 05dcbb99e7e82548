/*
 * Checks how the module's settings are read and which SQL text is made for each database driver.
 * The configuration tests write ZV2X.ini or DravikIF.ini into a temporary folder, read it back
 * through the production functions and compare values or messages. The SqlDialect tests need no
 * database, since they compare statements as text. The password test also changes an environment
 * variable of the whole process and has to remove it again.
 */
#include "apps/custif/connectionsettings.h"
#include "apps/custif/custifconfig.h"
#include "apps/custif/sqldialect.h"
#include "shared/services/inidocument.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class CustIfConfigTest : public ::testing::Test {
  protected:
    // A failed assertion here leaves this helper but not the calling test, which then goes on with
    // the old file.
    void settings(const std::function<void(IniDocument&)>& edit) {
        ASSERT_TRUE(IniDocument::update(dir.localDir() + "ZV2X.ini", edit));
    }
    // Writes a complete, accepted configuration that the tests then alter. The count is 3 but two
    // names are written, which leaves the third mixer without one.
    void usable(IniDocument& ini) {
        ini.writeInteger("modul0", "mischeranz", 3);
        ini.writeString("modul0", "mischer0", "M1");
        ini.writeString("modul0", "mischer1", "Mischer ä");
        ini.writeString("modul0", "outdatenbank", "DRAVIK.DVK_OUT");
        ini.writeString("modul0", "indatenbank", "DVK_IN");
        ini.writeString("Directorys", "Datafolder", dir.dataDir());
    }
    TestDataDir dir;
};

const QStringList namesMissing{QString::fromUtf16(custifconfig::namesMissing),
                               QString::fromUtf16(custifconfig::programEnds)};

} // namespace

// A name may have one schema in front and must start with a letter in both parts; digits, _, $ and
// # may follow. The name becomes part of the statement text, because SQL placeholders stand for
// values and not for tables, so this check decides what can get into a statement. The case with a
// line break at its end matters for pattern matching, where a plain $ also matches before a final
// line break.
TEST(CustIfTableName, TakesPlainIdentifiersOnly) {
    struct Case {
        const char* name;
        bool ok;
    };
    for (const Case c :
         {Case{"DVK_OUT", true}, Case{"dravik.DVK$IN#2", true}, Case{"S1.T1", true},
          Case{"1ABC", false}, Case{"DVK OUT", false}, Case{"DVK'IN", false}, Case{"A.B.C", false},
          Case{".T", false}, Case{"T.", false}, Case{"T;DROP TABLE X", false}, Case{"", false},
          Case{"DVK_IN\n", false}, Case{"\"DVK\"", false}})
        EXPECT_EQ(custifconfig::isTableName(QString::fromUtf8(c.name)), c.ok) << c.name;
}

TEST_F(CustIfConfigTest, ReadsMixersTablesAndDataFolder) {
    settings([this](IniDocument& ini) { usable(ini); });
    const CustIfConfigResult result = custifconfig::readConfig(dir.localDir());
    ASSERT_TRUE(result.ok) << result.messages.join(' ').toStdString();
    // Index 2 has no name in the file and comes back as "---", so the list keeps the length given
    // by the count and positions stay fixed.
    EXPECT_EQ(result.config.mixerIds, (QStringList{"M1", "Mischer ä", "---"}));
    EXPECT_EQ(result.config.outTable, "DRAVIK.DVK_OUT");
    EXPECT_EQ(result.config.inTable, "DVK_IN");
    EXPECT_EQ(result.config.dataFolder, dir.dataDir());
}

TEST_F(CustIfConfigTest, RefusesWithTheSpecifiedMessages) {
    struct Case {
        const char* name;
        std::function<void(IniDocument&)> change;
        QStringList messages;
    };
    const QStringList noMixers{QString::fromUtf16(custifconfig::noMixers),
                               QString::fromUtf16(custifconfig::programEnds)};
    // Apart from the mixer count, the faults share one message pair: a malformed table name, a
    // "---" entry and a relative data folder are all reported as missing names.
    const Case cases[] = {
        {"no mixers", [](IniDocument& ini) { ini.writeInteger("modul0", "mischeranz", 0); },
         noMixers},
        {"256 mixers", [](IniDocument& ini) { ini.writeInteger("modul0", "mischeranz", 256); },
         noMixers},
        {"blank in name",
         [](IniDocument& ini) { ini.writeString("modul0", "indatenbank", "DVK IN"); },
         namesMissing},
        {"quote in name",
         [](IniDocument& ini) { ini.writeString("modul0", "outdatenbank", "X'--"); }, namesMissing},
        {"no out table", [](IniDocument& ini) { ini.writeString("modul0", "outdatenbank", "---"); },
         namesMissing},
        {"no data folder",
         [](IniDocument& ini) { ini.writeString("Directorys", "Datafolder", "---"); },
         namesMissing},
        {"relative data folder",
         [](IniDocument& ini) { ini.writeString("Directorys", "Datafolder", "data/"); },
         namesMissing},
    };
    for (const Case& c : cases) {
        settings([&](IniDocument& ini) {
            // The file stays between the cases, so the full valid settings are written again
            // before the one change. Without this, the count of 0 from the first case would still
            // be there when the blank in a table name is tested, and the wrong message would come
            // out.
            usable(ini);
            c.change(ini);
        });
        const CustIfConfigResult result = custifconfig::readConfig(dir.localDir());
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.messages, c.messages) << c.name;
    }
}

// The two situations differ: an existing folder without ZV2X.ini reads as a configuration with no
// mixers, while a folder that does not exist gives the message that the settings cannot be opened.
TEST_F(CustIfConfigTest, MissingSettingsFileReadsAsNoMixersAndMissingFolderCannotOpen) {
    EXPECT_EQ(custifconfig::readConfig(dir.localDir()).messages.first(),
              QString::fromUtf16(custifconfig::noMixers));
    EXPECT_EQ(custifconfig::readConfig(dir.root() + "nowhere/").messages,
              (QStringList{QString::fromUtf16(custifconfig::cannotOpen),
                           QString::fromUtf16(custifconfig::programEnds)}));
}

// Unlike 0, a negative count is accepted: -2 gives a valid configuration with an empty mixer list.
TEST_F(CustIfConfigTest, NegativeMixerCountGivesAnEmptyList) {
    settings([this](IniDocument& ini) {
        usable(ini);
        ini.writeInteger("modul0", "mischeranz", -2);
    });
    const CustIfConfigResult result = custifconfig::readConfig(dir.localDir());
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.config.mixerIds.isEmpty());
}

TEST_F(CustIfConfigTest, PasswordComesFromTheEnvironmentOrAnOwnerOnlyFile) {
    ASSERT_TRUE(IniDocument::update(dir.localDir() + "DravikIF.ini", [](IniDocument& ini) {
        ini.writeString("Connection", "Driver", "QPSQL");
        ini.writeString("Connection", "Host", "db.plant");
        ini.writeInteger("Connection", "Port", 5433);
        ini.writeString("Connection", "Database", "LIMS");
        ini.writeString("Connection", "User", "zelva");
    }));
    // The variable takes precedence over the file, so a value inherited from the shell would hide
    // what the file tests check.
    qunsetenv(connectionsettings::passwordVariable);
    // writeFile() is given the path below the root, so the root's length is cut off the front. The
    // line break at the end of the content must not become part of the password.
    const QString pwd =
        dir.writeFile((dir.localDir() + "DravikIF.pwd").mid(dir.root().size()), "geheim\n");

    QFile::setPermissions(pwd, QFile::ReadOwner | QFile::WriteOwner);
    ConnectionSettingsResult read = connectionsettings::read(dir.localDir());
    EXPECT_EQ(read.settings.driver, "QPSQL");
    EXPECT_EQ(read.settings.host, "db.plant");
    EXPECT_EQ(read.settings.port, 5433);
    EXPECT_EQ(read.settings.database, "LIMS");
    EXPECT_EQ(read.settings.user, "zelva");
    EXPECT_EQ(read.settings.password, "geheim");
    EXPECT_TRUE(read.passwordProblem.isEmpty());

    // One added read permission for others is enough: the same file is now ignored, the password
    // stays empty and the problem text gives the reason.
    QFile::setPermissions(pwd, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    read = connectionsettings::read(dir.localDir());
    EXPECT_TRUE(read.settings.password.isEmpty());
    EXPECT_TRUE(read.passwordProblem.contains("others"));

    // The file still has the refused permissions here, so this value can come only from the
    // environment. It is removed afterwards because later tests run in the same process.
    qputenv(connectionsettings::passwordVariable, "aus-der-umgebung");
    EXPECT_EQ(connectionsettings::read(dir.localDir()).settings.password, "aus-der-umgebung");
    qunsetenv(connectionsettings::passwordVariable);
}

TEST(SqlDialect, OracleStatementsAsText) {
    SqlDialect oracle;
    ASSERT_TRUE(SqlDialect::forDriver("QOCI", oracle));
    EXPECT_EQ(oracle.kind(), SqlDialect::Kind::Oracle);
    EXPECT_EQ(oracle.createSequence("DVK_IN"),
              QStringList{"CREATE SEQUENCE LRP_SEQUENCE INCREMENT BY 1 START WITH 1"});
    EXPECT_EQ(oracle.ping(), "SELECT 1 FROM DUAL");
    EXPECT_EQ(oracle.selectBatch("DRAVIK.DVK_OUT"),
              "SELECT CHAR_ID, DVK_CHAR_NR, AUF_NR, PROD_ID, PROD_VERSION, PROD_ALTERNATIVE, "
              "PROD_NAME, DATUM_AENDERUNG FROM DRAVIK.DVK_OUT WHERE MISCHER_ID = ?");
    // Oracle draws the number inside the INSERT through NEXTVAL, so there is no statement to run
    // beforehand. The sequence takes the schema of the table: DRAVIK.DVK_IN leads to
    // DRAVIK.LRP_SEQUENCE.
    EXPECT_TRUE(oracle.nextValue("DVK_IN").isEmpty());
    EXPECT_EQ(oracle.insertSample("DRAVIK.DVK_IN"),
              "INSERT INTO DRAVIK.DVK_IN (PROBE_ID, MISCHER_ID, CHAR_ID, STATUS, PROBE_AM, "
              "EMPFAERNGER_AM, QUITT_PLS, RFID_ID) VALUES (DRAVIK.LRP_SEQUENCE.NEXTVAL, ?, ?, 20, "
              "?, TO_DATE(?, 'YYYY-MM-DD HH24:MI:SS'), 0, ?)");
}

// Milliseconds are cut off and not rounded: 06:50:00.999 becomes 06:50:00, not 06:50:01.
TEST(SqlDialect, DateTimesGoAsWallClockText) {
    EXPECT_EQ(SqlDialect::wallClockText(QDateTime(QDate(2024, 3, 7), QTime(6, 50, 0, 999))),
              "2024-03-07 06:50:00");
    SqlDialect dialect;
    ASSERT_TRUE(SqlDialect::forDriver("QPSQL", dialect));
    EXPECT_TRUE(dialect.insertSample("DVK_IN").contains("CAST(? AS TIMESTAMP)"));
}

TEST(SqlDialect, DriversAndSequenceForms) {
    SqlDialect dialect;
    // ODBC connections are treated as Oracle. The same object is used throughout, since a
    // successful forDriver() replaces the dialect it held before.
    EXPECT_TRUE(SqlDialect::forDriver("QODBC", dialect));
    EXPECT_EQ(dialect.kind(), SqlDialect::Kind::Oracle);
    ASSERT_TRUE(SqlDialect::forDriver("QPSQL", dialect));
    EXPECT_TRUE(dialect.insertSample("S.DVK_IN").contains("nextval('S.LRP_SEQUENCE')"));
    EXPECT_EQ(dialect.ping(), "SELECT 1");
    ASSERT_TRUE(SqlDialect::forDriver("QSQLITE", dialect));
    // SQLite has no sequences, so a table with a counter takes their place. The order matters: the
    // counter is raised first and then read, so the value read is the new one.
    EXPECT_EQ(dialect.nextValue("DVK_IN"),
              (QStringList{"UPDATE LRP_SEQUENCE SET NEXTVAL = NEXTVAL + 1",
                           "SELECT NEXTVAL FROM LRP_SEQUENCE"}));
    EXPECT_FALSE(SqlDialect::forDriver("QMYSQL", dialect));
}
