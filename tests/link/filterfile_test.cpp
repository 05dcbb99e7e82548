/*
 * Saves and loads one filter record through FilterFile and checks the result, the bytes on disk
 * and the caller's record together. A successful save stamps the clock's time into the record and
 * writes it at the start of the file; a load gives the same bytes back. When either fails, the
 * caller's record must stay as it was. The clock is fixed so that the stamp can be compared
 * exactly.
 */
#include "shared/link/filterfile.h"

#include "platform/zvpath.h"
#include "shared/model/zvclock.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Byte i holds i + 1, so neighbouring bytes differ and a record that is shifted or partly filled
// does not compare equal.
FilterRecord sampleFilter() {
    FilterRecord record{};
    for (int i = 0; i < filterRecordSize; ++i)
        record[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
    return record;
}

ZvDateTime saveTimeOf(const FilterRecord& record) {
    ZvDateTime t = 0;
    // Copied out because the record is an array of bytes, which need not be aligned for a
    // ZvDateTime.
    std::memcpy(&t, record.data() + filterSaveTimeOffset, sizeof t);
    return t;
}

class Filter : public ::testing::Test {
  protected:
    void SetUp() override { zvclock::setFixed(now); }
    void TearDown() override { zvclock::release(); }

    QString path() const { return zvpath::join(dir.dataDir(), filterFileName()); }
    QByteArray fileBytes() const { return fileContent(path()); }

    // Set when the fixture is constructed, so it is ready when SetUp() passes it to the clock.
    const ZvDateTime now = *encodeDateTime({2015, 3, 3, 14, 30, 0, 0});
    TestDataDir dir;
};

} // namespace

TEST_F(Filter, SaveStampsTheTimeAndLoadGivesTheRecordBack) {
    FilterFile filter(dir.dataDir());
    FilterRecord record = sampleFilter();
    ASSERT_EQ(filter.savefilter(record), ZvResult::Done);
    EXPECT_EQ(saveTimeOf(record), now) << "the caller's record carries the save time";

    const QByteArray bytes = fileBytes();
    ASSERT_EQ(bytes.size(), filterRecordSize);
    EXPECT_EQ(std::memcmp(bytes.constData(), record.data(), filterRecordSize), 0);
    // Starts from the unstamped sample and gets only the save time, so a change to any other byte
    // would show.
    FilterRecord expected = sampleFilter();
    std::memcpy(expected.data() + filterSaveTimeOffset, &now, sizeof now);
    EXPECT_EQ(record, expected) << "only bytes 16-23 change";

    FilterRecord loaded{};
    // A second FilterFile does the loading, so the record must come from disk and not from the
    // object that saved it.
    ASSERT_EQ(FilterFile(dir.dataDir()).loadfilter(loaded), ZvResult::Done);
    EXPECT_EQ(loaded, expected);
}

TEST_F(Filter, SaveOverwritesOnlyTheRecord) {
    // Longer than a record. The bytes behind the record would be gone if the save emptied the file
    // first.
    dir.writeFile(QStringLiteral("Data/") + filterFileName(), QByteArray(300, '\x55'));
    FilterRecord record = sampleFilter();
    ASSERT_EQ(FilterFile(dir.dataDir()).savefilter(record), ZvResult::Done);
    const QByteArray bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 300);
    EXPECT_EQ(std::memcmp(bytes.constData(), record.data(), filterRecordSize), 0);
    EXPECT_EQ(bytes.mid(filterRecordSize), QByteArray(300 - filterRecordSize, '\x55'));
}

TEST_F(Filter, SaveWhereNoFileCanBeMade) {
    // The folder does not exist, and saving does not create it.
    FilterFile filter(zvpath::join(dir.root(), QStringLiteral("missing")));
    FilterRecord record = sampleFilter();
    EXPECT_EQ(filter.savefilter(record), ZvResult::NotOpen);
    EXPECT_EQ(record, sampleFilter()) << "no time stamped into a record that was not saved";
}

TEST_F(Filter, NoDataFolderMeansNoFileInTheWorkingDirectory) {
    // A viewer without a data folder ("none" or nothing chosen yet) must not write the filter
    // beside whatever directory the program was started in.
    for (const QString& dbdir : {QString(), QStringLiteral("none")}) {
        FilterRecord record = sampleFilter();
        EXPECT_EQ(FilterFile(dbdir).savefilter(record), ZvResult::NotOpen) << dbdir.toStdString();
        EXPECT_EQ(FilterFile(dbdir).loadfilter(record), ZvResult::NotOpen);
    }
    // A relative name is resolved against the working directory. An empty folder would lead to the
    // bare file name and "none" to a folder of that name, so both places are looked at.
    EXPECT_FALSE(QFileInfo::exists(filterFileName()));
    EXPECT_FALSE(QFileInfo::exists(zvpath::join(QStringLiteral("none"), filterFileName())));
}

TEST_F(Filter, LoadOfNoWholeRecordLeavesTheFilterAlone) {
    // An empty file gives NoMore and one that ends inside the record Refused, so a caller can tell
    // nothing saved yet from a file cut short.
    const FileCase cases[] = {
        {"missing", std::nullopt, ZvResult::NotOpen},
        {"empty", QByteArray(), ZvResult::NoMore},
        {"short", QByteArray(171, '\x22'), ZvResult::Refused},
    };
    for (const FileCase& c : cases) {
        placeFile(path(), c.content);
        FilterRecord record = sampleFilter();
        EXPECT_EQ(FilterFile(dir.dataDir()).loadfilter(record), c.result) << c.what;
        EXPECT_EQ(record, sampleFilter()) << c.what;
    }
}
