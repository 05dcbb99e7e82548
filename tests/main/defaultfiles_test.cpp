/*
 * Checks which files CopyDefaultFiles brings from the program folder to the local folder at a
 * start of the program. Each test lays out files with chosen contents and times, runs the copy and
 * compares local contents, the outcome and the notices. The times matter because the language
 * table is replaced by age, while ini files already there are kept.
 */
#include "apps/main/defaultfiles.h"
#include "platform/zvpath.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class DefaultFiles : public ::testing::Test {
  protected:
    QString prog(const char* name) const { return dir.root() + QString::fromLatin1(name); }
    QString local(const char* name) const {
        return zvpath::join(dir.localDir(), QString::fromLatin1(name));
    }
    // The time is set explicitly because the rule under test compares file times, and files
    // written one after another would be too close together.
    void put(const QString& path, const QByteArray& content, const QDateTime& time) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Written out first, or the flush at close would set the time again.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    // Stands for one start of the program. Notices add up over several calls within a test.
    DefaultFilesOutcome copy() {
        return CopyDefaultFiles(dir.root(), dir.localDir(),
                                [this](const QString& text) { notices << text; });
    }

    TestDataDir dir;
    QStringList notices;
    // Three days back, so that day.addDays(1) is still in the past and a copy stamped with the
    // current time would be newer than all of the planted files.
    const QDateTime day = QDateTime::currentDateTime().addDays(-3);
};

TEST_F(DefaultFiles, FreshPCGetsTheLanguageTheDecodingTableAndTheOfferedIniFiles) {
    put(prog("zv20language.zvw"), "language", day);
    put(prog("MSGTable.zvw"), "table", day);
    put(prog("ZV20Bivex.ini"), "bivex", day);
    const DefaultFilesOutcome outcome = copy();
    EXPECT_FALSE(outcome.languageMissing);
    EXPECT_EQ(outcome.failures, 0);
    EXPECT_EQ(fileContent(local("zv20language.zvw")), "language");
    EXPECT_EQ(fileContent(local("MSGTable.zvw")), "table");
    EXPECT_EQ(fileContent(local("ZV20Bivex.ini")), "bivex");
    EXPECT_FALSE(QFile::exists(local("ZV2X.ini"))) << "not offered, not made up";
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(DefaultFiles, LanguageTableIsReplacedOnlyByANewerOne) {
    put(prog("zv20language.zvw"), "program folder", day);
    put(local("zv20language.zvw"), "local newer", day.addDays(1));
    put(prog("MSGTable.zvw"), "table", day);
    // Ten days older than the offered file, so replacing by age would overwrite it.
    put(local("ZV2X.ini"), "local settings", day.addDays(-10));
    put(prog("ZV2X.ini"), "default settings", day);
    copy();
    EXPECT_EQ(fileContent(local("zv20language.zvw")), "local newer");
    EXPECT_EQ(fileContent(local("ZV2X.ini")), "local settings") << "an ini file is never replaced";

    // Now one day older than the program folder's table, so this time it has to be replaced.
    put(local("zv20language.zvw"), "local older", day.addDays(-1));
    copy();
    EXPECT_EQ(fileContent(local("zv20language.zvw")), "program folder");
    copy();
    EXPECT_EQ(fileContent(local("zv20language.zvw")), "program folder")
        << "the copy keeps the original's time, so the next start leaves it";
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(DefaultFiles, MissingDecodingTableIsReportedAtEveryStart) {
    put(prog("zv20language.zvw"), "language", day);
    // Nothing is remembered between starts: the second one fails again and adds a second notice,
    // so the number of notices equals the number of starts.
    for (int start = 1; start <= 2; ++start) {
        const DefaultFilesOutcome outcome = copy();
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(notices.size(), start);
        EXPECT_EQ(notices.last(), QStringLiteral("Copying MSGTable failed"));
    }
}

// The local copy would do to run with, yet the missing original still counts. The decoding table
// is offered here to show that the copying stops before it.
TEST_F(DefaultFiles, NoLanguageInTheProgramFolderEndsEvenWithALocalCopy) {
    put(local("zv20language.zvw"), "local", day);
    put(prog("MSGTable.zvw"), "table", day);
    const DefaultFilesOutcome outcome = copy();
    EXPECT_TRUE(outcome.languageMissing);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], QString::fromUtf16(languageMissingText));
    EXPECT_FALSE(QFile::exists(local("MSGTable.zvw"))) << "nothing further is copied";
}

} // namespace
