/*
 * Checks how TZVBasic turns a device record into its display name, and how setdbdir settles the
 * program, local and database folders that getzvdir then returns. The local folder comes from
 * PUBLIC, or without it from ALLUSERSPROFILE, or without both from the user's data folder. The
 * tests that change one of these variables do so before they call setdbdir, because that call
 * reads the environment.
 */
#include "shared/model/zvbasic.h"

#include "platform/zvpath.h"
#include "tests/support/testdatadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Packs the zone into the high byte of devnr and the address into the low byte: zone 12 with
// address 254 gives 12 * 256 + 254 = 3326.
zvdevice device(int zone, int address, int cc, int typ = 20, int oben = 1) {
    zvdevice d{};
    d.devnr = static_cast<uint16_t>(zone << 8 | address);
    d.cc = static_cast<uint8_t>(cc);
    d.typ = static_cast<uint8_t>(typ);
    d.oben = static_cast<uint8_t>(oben);
    return d;
}

} // namespace

TEST(TZVBasic, DeviceNames) {
    struct Case {
        zvdevice device;
        const char* name;
    };
    // Address 255 yields NC even with cc 3. From 128 on the number counts from zero again, so 133
    // becomes W5, while 253 and 254 have names of their own. Type 39 is decided by oben: 0 gives
    // T, 1 gives S.
    const Case cases[] = {
        {device(7, 255, 3), "NC"},           {device(0, 255, 0), "NC"},
        {device(0, 0, 0), "Zelva"},          {device(3, 5, 0), "Zelva"},
        {device(0, 7, 0), "Bldg7"},          {device(0, 0, 2), "CC2"},
        {device(0, 5, 2, 20), " S5"},        {device(12, 254, 1), "Z12 Root"},
        {device(12, 253, 1), "Z12 GU  "},    {device(12, 133, 1), "Z12 W5"},
        {device(12, 128, 1), "Z12 W0"},      {device(12, 5, 1, 35), "Z12 T5"},
        {device(12, 5, 1, 36), "Z12 T5"},    {device(12, 5, 1, 37), "Z12 T5"},
        {device(12, 5, 1, 38), "Z12 S5"},    {device(12, 5, 1, 39, 0), "Z12 T5"},
        {device(12, 5, 1, 39, 1), "Z12 S5"}, {device(255, 100, 9, 20), "Z255 S100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZVBasic::meddevstring(c.device), QString::fromLatin1(c.name))
            << "device " << c.device.devnr << " cc " << int(c.device.cc);
}

TEST(TZVBasic, VersionTexts) {
    EXPECT_EQ(TZVBasic::getversion(), QStringLiteral("V 2.13.1.1"));
    EXPECT_EQ(TZVBasic::getcopyright(), QStringLiteral("2009 - 2015"));
}

TEST(TZVBasic, NoDirectoriesBeforeSetdbdir) {
    const zvdirectorys dirs = TZVBasic().getzvdir();
    EXPECT_TRUE(dirs.progdir.isEmpty());
    EXPECT_TRUE(dirs.localdir.isEmpty());
    EXPECT_TRUE(dirs.dbdir.isEmpty());
}

TEST(TZVBasic, LocalDirectoryBelowPublicIsCreated) {
    TestDataDir test;
    // Both folders go first, so the isDir check below can pass only if setdbdir made them again.
    QDir(test.localDir()).removeRecursively();
    QDir(zvpath::join(test.publicFolder(), "Velmora")).removeRecursively();

    TZVBasic basic;
    EXPECT_TRUE(basic.setdbdir(test.dataDir()));
    const zvdirectorys dirs = basic.getzvdir();
    EXPECT_EQ(dirs.localdir, test.localDir());
    EXPECT_TRUE(QFileInfo(dirs.localdir).isDir());
    EXPECT_EQ(dirs.dbdir, test.dataDir());
    // /proc/self/exe is the Linux link to the running program, which ties this check to Linux.
    EXPECT_EQ(dirs.progdir, zvpath::folder(QFileInfo("/proc/self/exe").canonicalPath()));
}

TEST(TZVBasic, AllUsersProfileWhenPublicIsUnset) {
    TestDataDir test;
    const QString allUsers = zvpath::join(test.root(), "AllUsers");
    QDir().mkpath(allUsers);
    qunsetenv("PUBLIC");
    qputenv("ALLUSERSPROFILE", allUsers.toLocal8Bit());

    TZVBasic basic;
    EXPECT_TRUE(basic.setdbdir(QString()));
    EXPECT_EQ(basic.getzvdir().localdir, zvpath::folder(allUsers + "/Velmora/Zelva2x"));
    EXPECT_TRUE(basic.getzvdir().dbdir.isEmpty());
}

TEST(TZVBasic, UserDataFolderWhenNeitherVariableIsSet) {
    TestDataDir test;
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    const QString userData = zvpath::join(test.root(), "userdata");
    QDir().mkpath(userData);
    qunsetenv("PUBLIC");
    qputenv("XDG_DATA_HOME", userData.toLocal8Bit());

    TZVBasic basic;
    EXPECT_TRUE(basic.setdbdir(test.dataDir()));
    EXPECT_EQ(basic.getzvdir().localdir, zvpath::folder(userData + "/Velmora/Zelva2x"));
    // A failed EXPECT does not leave the test, so this line is still reached and later tests get
    // the old value back.
    qputenv("XDG_DATA_HOME", oldXdg);
}

TEST(TZVBasic, MissingPublicFolderFails) {
    TestDataDir test;
    const QString missing = zvpath::join(test.root(), "NoSuchFolder");
    qputenv("PUBLIC", missing.toLocal8Bit());

    TZVBasic basic;
    EXPECT_FALSE(basic.setdbdir(test.dataDir()));
    // The path is still reported after the failure, but the missing parent is not created.
    EXPECT_EQ(basic.getzvdir().localdir, zvpath::folder(missing + "/Zelva2x"));
    EXPECT_FALSE(QFileInfo::exists(missing));
}
