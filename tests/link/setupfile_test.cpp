/*
 * Checks the setup file as a whole: how sections are named, how the device index ends, and when a
 * save is allowed. Each test works in its own temporary data directory, and most follow the same
 * path: open, change the document in memory, save, then compare the bytes or lines on disk. The
 * state found by opening decides what a later save may do: a loaded or missing file can be saved,
 * while an unreadable file or a missing folder blocks it. The static edit runs the whole path in
 * one call.
 */
#include "shared/link/setupindex.h"
#include "shared/link/systemsetupfile.h"

#include "platform/zvpath.h"
#include "tests/link/setuptestfiles.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace setupfile;

namespace {

// Opens the file while the process has no file descriptor left: the read fails even for root,
// whom mode bits do not stop, while the file is plainly there.
SetupFileState openWithoutDescriptors(SystemSetupFile& file) {
    rlimit limit{};
    // Loaded is the answer no caller expects here, so a limit that cannot be read fails the test
    // instead of passing it unnoticed.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return SetupFileState::Loaded;
    // Only the soft limit drops to 0. The hard limit stays, because a process without privileges
    // could not raise it again afterwards.
    const rlimit none{0, limit.rlim_max};
    setrlimit(RLIMIT_NOFILE, &none);
    const SetupFileState state = file.opensetup();
    // Restored before returning, since the limit holds for the whole process and the caller still
    // has to read the file to compare it.
    setrlimit(RLIMIT_NOFILE, &limit);
    return state;
}

} // namespace

TEST(SetupFile, SectionNamesOfEveryKindOfNode) {
    struct Case {
        uint8_t cc, zone, number;
        const char* name;
    };
    // The number picks the letter. 0 to 127 give S; from 128 to 249 the top bit marks a diverter
    // and is taken off, so 0x83 = 131 gives W003 and 249 gives W121; from 250 on the letter is D
    // and the number stays whole. The central control has at least two digits, the other parts
    // three.
    const Case cases[] = {
        {5, 0, 0, "DevCC05Z000S000"},     // central control
        {5, 12, 254, "DevCC05Z012D254"},  // zone
        {0, 0, 2, "DevCC00Z000S002"},     // building
        {5, 12, 3, "DevCC05Z012S003"},    // station
        {5, 12, 127, "DevCC05Z012S127"},  // last address without the diverter bit
        {5, 12, 0x83, "DevCC05Z012W003"}, // diverter
        {5, 12, 128, "DevCC05Z012W000"},  // first diverter
        {5, 12, 249, "DevCC05Z012W121"},  // last diverter
        {5, 12, 250, "DevCC05Z012D250"},  // first special address
        {5, 12, 252, "DevCC05Z012D252"},  // PC side
        {123, 1, 1, "DevCC123Z001S001"},  // three-digit central control
    };
    for (const Case& c : cases)
        EXPECT_EQ(sectionname(c.cc, c.zone, c.number), QString::fromLatin1(c.name)) << c.name;
}

TEST(SetupFile, ShorterIndexEndsRightAfterItsLastEntry) {
    TestDataDir dir;
    // Opens whatever file is there, so a second call changes the index of the first one and does
    // not start from an empty file.
    const auto writeIndex = [&](int nodes) {
        SystemSetupFile file(dir.dataDir());
        file.opensetup();
        writesetupversion(file.document());
        for (int n = 1; n <= nodes; ++n)
            writedevindex(file.document(), sectionname(1, 1, static_cast<uint8_t>(n)), n);
        EXPECT_TRUE(file.savesetup()) << file.lasterror().toStdString();
        return file.path();
    };
    // The end mark moves along with each entry. Five nodes leave it at Dev0006; writing three
    // again puts it at Dev0004, over the old fourth entry, while Dev0005 and the old mark stay
    // behind it.
    writeIndex(5);
    const QString path = writeIndex(3);

    EXPECT_EQ(sortedSectionLines(path, "DeviceIndex"),
              (QList<QByteArray>{"Dev0001=DevCC01Z001S001", "Dev0002=DevCC01Z001S002",
                                 "Dev0003=DevCC01Z001S003", "Dev0004=End",
                                 "Dev0005=DevCC01Z001S005", "Dev0006=End", "Typ=1"}));
    SystemSetupFile file(dir.dataDir());
    ASSERT_EQ(file.opensetup(), SetupFileState::Loaded);
    // The count includes the end mark: three entries and End make 4, and an index without entries
    // counts 1.
    EXPECT_EQ(devindexcount(file.document()), 4);
    EXPECT_EQ(readdevindex(file.document(), 3), QStringLiteral("DevCC01Z001S003"));
    EXPECT_EQ(readdevindex(file.document(), 4), QStringLiteral("End"));
    EXPECT_TRUE(devindexcontains(file.document(), QStringLiteral("DevCC01Z001S003")));
    // Still in the file, but behind the end mark.
    EXPECT_FALSE(devindexcontains(file.document(), QStringLiteral("DevCC01Z001S005")));
}

TEST(SetupFile, MissingFileReadsAsAnEmptyPlantAndTheFirstSaveCreatesIt) {
    TestDataDir dir;
    SystemSetupFile file(dir.dataDir());
    ASSERT_EQ(file.opensetup(), SetupFileState::Missing);
    EXPECT_EQ(readdevindex(file.document(), 1), QStringLiteral("End"));
    EXPECT_EQ(devindexcount(file.document()), 1);
    EXPECT_EQ(readsetupversion(file.document()), 1);
    EXPECT_EQ(readsectiontyp(file.document(), QStringLiteral("DevCC05Z000S000")), 0);

    // Missing is a state that may be saved, unlike Unreadable. Without an entry no end mark is
    // written, so the file holds just the version and the format entry.
    writesetupversion(file.document());
    ASSERT_TRUE(file.savesetup()) << file.lasterror().toStdString();
    EXPECT_EQ(fileBytes(zvpath::join(dir.dataDir(), QStringLiteral("ZV2XSystemSetup.zvw"))),
              "[DeviceIndex]\r\nTyp=1\r\n" + setupFormatEntry);
}

TEST(SetupFile, ANewFileHoldingThePasswordHashesIsForOwnerAndGroup) {
    // A fixed mask makes the result independent of the environment. With 022 a file created as
    // 0666 would get 0644, so 0640 shows that the mode was narrowed on purpose.
    const mode_t mask = ::umask(022);
    TestDataDir dir;
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
    };
    const QString path = SystemSetupFile::path(dir.dataDir());
    ASSERT_TRUE(SystemSetupFile::edit(dir.dataDir(), [](IniDocument& setup) {
        setup.writeString(QStringLiteral("Program"), QStringLiteral("Headline"),
                          QStringLiteral("A"));
    }));
    EXPECT_EQ(modeOf(path), 0640U);
    // The narrow mode is for new files only: one whose mode was changed to 0644 keeps it through
    // the next save.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    SystemSetupFile file(dir.dataDir());
    ASSERT_EQ(file.opensetup(), SetupFileState::Loaded);
    writesetupversion(file.document());
    ASSERT_TRUE(file.savesetup());
    EXPECT_EQ(modeOf(path), 0644U);
    ::umask(mask);
}

TEST(SetupFile, FileWithoutDeviceIndexListsNothing) {
    TestDataDir dir;
    writeSetupFile(dir, "[Program]\nHeadline=Werk 2\n[DevCC05Z000S000]\ntyp=3\n");
    SystemSetupFile file(dir.dataDir());
    ASSERT_EQ(file.opensetup(), SetupFileState::Loaded);
    EXPECT_EQ(readdevindex(file.document(), 1), QStringLiteral("End"));
    EXPECT_EQ(devindexcount(file.document()), 1);
    // A section is found by its name alone, even when the index does not list it.
    EXPECT_EQ(readsectiontyp(file.document(), QStringLiteral("DevCC05Z000S000")), 3);
}

TEST(SetupFile, FileThatCouldNotBeReadIsNeverReplaced) {
    TestDataDir dir;
    const QString path = writeSetupFile(dir, "[DeviceIndex]\nTyp=1\nDev0001=DevCC05Z000S000\n");
    const QByteArray before = fileBytes(path);
    SystemSetupFile file(dir.dataDir());
    ASSERT_EQ(openWithoutDescriptors(file), SetupFileState::Unreadable);
    EXPECT_FALSE(file.lasterror().isEmpty());

    // The document still takes changes after a failed read; the refusal comes at the save.
    // Otherwise this nearly empty document would replace the plant's entries.
    writesetupversion(file.document());
    EXPECT_FALSE(file.savesetup());
    EXPECT_FALSE(file.lasterror().isEmpty());
    EXPECT_EQ(fileBytes(path), before);
}

TEST(SetupFile, FolderThatWasMissingAtOpenIsNotWrittenOnceItIsBack) {
    TestDataDir dir;
    const QString share = zvpath::join(dir.root(), QStringLiteral("Share/"));
    SystemSetupFile file(share);
    ASSERT_EQ(file.opensetup(), SetupFileState::FolderMissing);
    EXPECT_FALSE(file.lasterror().isEmpty());

    // The share comes back with the plant's configuration on it.
    const QByteArray plant = "[DeviceIndex]\r\nTyp=1\r\nDev0001=DevCC05Z000S000\r\n";
    const QString path = dir.writeFile(QStringLiteral("Share/ZV2XSystemSetup.zvw"), plant);
    // The document was opened without the plant's entries, so saving it now would lose Dev0001.
    // The refusal rests on the state at opening, not on whether the folder can be written by now.
    writedevindex(file.document(), QStringLiteral("DevCC07Z000S000"), 1);
    EXPECT_FALSE(file.savesetup());
    EXPECT_TRUE(file.lasterror().contains(path)) << file.lasterror().toStdString();
    EXPECT_EQ(fileBytes(path), plant);
}

TEST(SetupFile, EditChangesItsKeysAndKeepsTheOtherWritersSections) {
    TestDataDir dir;
    const QString path = writeSetupFile(dir, "[Program]\nHeadline=Werk 2\n");
    QString error;
    // The callback gets the document as loaded from disk, so sections it does not touch, here
    // Program, are saved again unchanged.
    ASSERT_TRUE(SystemSetupFile::edit(
        dir.dataDir(),
        [](IniDocument& setup) {
            writesetupversion(setup);
            writedevindex(setup, QStringLiteral("DevCC05Z000S000"), 1);
        },
        &error))
        << error.toStdString();
    EXPECT_EQ(sectionLines(path, "Program"), QList<QByteArray>{"Headline=Werk 2"});
    EXPECT_EQ(sortedSectionLines(path, "DeviceIndex"),
              (QList<QByteArray>{"Dev0001=DevCC05Z000S000", "Dev0002=End", "Typ=1"}));
}

TEST(SetupFile, EditOfAnUnreachableFolderWritesNothing) {
    TestDataDir dir;
    const QString share = zvpath::join(dir.root(), QStringLiteral("Share/"));
    bool changed = false;
    QString error;
    EXPECT_FALSE(SystemSetupFile::edit(
        share, [&](IniDocument&) { changed = true; }, &error));
    // The callback must not run when the folder cannot be reached, so a caller's side effects in
    // it do not happen for an edit that fails.
    EXPECT_FALSE(changed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QDir(share).exists());
}
