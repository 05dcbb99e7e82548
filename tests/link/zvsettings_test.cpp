/*
 * Checks how TSettings combines the PC's own ini file with the plant-wide setup file, and what it
 * writes back to either. getproperties reads both into the record and keeps a second copy in
 * previous(); tests edit record() and then call writeini or save. Whether the ini file gives a
 * zone a port decides much of the flow: such a PC is the online PC, which uses its own zone table
 * and mail settings and writes the setup file, while other PCs take the zones from the setup file
 * and leave it alone. Files live in a temporary SettingsDir, and the tests read them back
 * directly.
 */
#include "shared/link/zvsettings.h"

#include "platform/presencelock.h"
#include "shared/link/passwordcheck.h"
#include "shared/link/propertiescompare.h"
#include "tests/link/settingsdir.h"
#include "tests/support/capturedwarnings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

class Settings : public ::testing::Test {
  protected:
    void SetUp() override {
        // Choice 11 becomes the fallback: getproperties reports it when the ini file has no usable
        // Language entry.
        language.selectchoice(TLanguage::choiceIndex(11)); // Italian is current
        // initdirs takes effect once, so calling it here lets a test change record().dirs.localdir
        // later without the value being put back.
        settings.initdirs();
    }

    // An online PC: zones 3 and 5 on port 2, zone 9 on port 4; mail settings.
    void writeOnlineIni(const QStringList& more = {}) const {
        // The lines in more follow the [modul0] section, so they have to begin with a section
        // header of their own, or their keys would land in [modul0].
        pc.writeIni(QStringList{
                        u"[Program]"_s,
                        u"Language=1"_s,
                        u"Headline=Local headline"_s,
                        u"Autostart1=True"_s,
                        u"[Directorys]"_s,
                        pc.dataFolderLine(),
                        u"[Zone3]"_s,
                        u"Com=2"_s,
                        u"CC=7"_s,
                        u"[Zone5]"_s,
                        u"Com=2"_s,
                        u"[Zone9]"_s,
                        u"Com=4"_s,
                        u"CC=0"_s,
                        u"[Others]"_s,
                        u"setTAN=True"_s,
                        u"zv13zone9=2"_s,
                        u"swcancel=True"_s,
                        u"[Communication]"_s,
                        u"smtpserver=mail.plant.example"_s,
                        u"smtpport=587"_s,
                        u"smtpuser=zelva"_s,
                        u"smtppwd="_s + TSettings::codepwd(u"Mail-Pass"_s, true),
                        u"errormail=1"_s,
                        u"[exists]"_s,
                        u"exists=True"_s,
                        u"[modul0]"_s,
                        u"modul0=True"_s,
                    } +
                    more);
    }

    SettingsDir pc;
    // Declared before settings because members are constructed in this order and the TSettings
    // constructor takes the language object.
    TLanguage language;
    TSettings settings{language};
};

TEST_F(Settings, GetpropertiesOfAnOnlinePc) {
    writeOnlineIni();
    // Com=9 for zone 3 is there to be ignored: the ini file has ports, so its Com=2 must win. The
    // headline works the other way round and comes from here.
    pc.writeSetup({u"[Program]"_s, u"Headline=Plant headline"_s, u"password1=zweit"_s,
                   u"[Others]"_s, u"trtimeerror=20"_s, u"[Zone3]"_s, u"Com=9"_s});

    const properties p = settings.getproperties();
    EXPECT_TRUE(p.onlinepc);
    EXPECT_EQ(p.language, 1);
    EXPECT_EQ(p.dirs.dbdir, pc.dir.dataDir());
    EXPECT_EQ(p.dirs.localdir, pc.dir.localDir());
    EXPECT_EQ(p.headline, u"Plant headline"_s); // the setup file's replaces the local one
    EXPECT_EQ(p.release, u"2.0.0.0"_s);
    EXPECT_EQ(p.autostart, (std::array{false, true, false}));
    // Ports from ZV2X.ini only; zones on one port share the CC of the highest, which has none
    // here, so both take the port number; zone 9 alone on port 4 takes 4.
    EXPECT_EQ(p.com[3], ComPort{2});
    EXPECT_EQ(p.com[5], ComPort{2});
    EXPECT_EQ(p.com[9], ComPort{4});
    EXPECT_EQ(p.cc[3], 2);
    EXPECT_EQ(p.cc[5], 2);
    EXPECT_EQ(p.cc[9], 4);
    EXPECT_EQ(p.com[1], noComPort);
    EXPECT_TRUE(p.setTAN);
    EXPECT_FALSE(p.setclock);
    EXPECT_EQ(p.zv13zone[9], 2);
    EXPECT_EQ(p.smtpserver, u"mail.plant.example"_s);
    EXPECT_EQ(p.smtpport, 587);
    EXPECT_EQ(p.smtpuser, u"zelva"_s);
    EXPECT_EQ(p.smtppwd, u"Mail-Pass"_s);
    EXPECT_EQ(p.errormail, 1);
    EXPECT_TRUE(p.swcancel);
    EXPECT_TRUE(p.transparent);
    EXPECT_TRUE(p.exists);
    EXPECT_TRUE(p.modul[0]);
    EXPECT_FALSE(p.modul[1]);
    EXPECT_EQ(p.trtimeerror, 20);
    // The setup file holds password1 alone, so the other two and the master password come back
    // with their built-in values.
    EXPECT_EQ(p.passwords[password0], u"zqv"_s);
    EXPECT_EQ(p.passwords[password1], u"zweit"_s);
    EXPECT_EQ(p.passwords[servicePassword], u"fesok"_s);
    EXPECT_EQ(p.masterpassword, u"qobyl"_s);
    // Port numbers start at 1 and device numbers at 0, so port 4 is ttyS3.
    EXPECT_EQ(settings.serialportpath(p.com[9]), u"/dev/ttyS3"_s);
    EXPECT_EQ(settings.previous().smtppwd, u"Mail-Pass"_s);
    // Zones 3 and 5 share port 2, and the answer is the highest zone on the port.
    EXPECT_EQ(settings.getcomzone(3), 5);
}

TEST_F(Settings, GetpropertiesWithoutAnyFile) {
    const properties p = settings.getproperties();
    EXPECT_EQ(p.language, 11);
    EXPECT_EQ(p.dirs.dbdir, u"none"_s);
    EXPECT_FALSE(p.onlinepc);
    EXPECT_TRUE(p.transparent);
    EXPECT_EQ(p.smtpport, 25);
    // Without a data folder there is no place to look for a setup file, so the passwords stay
    // empty and trtimeerror stays 0. With a folder, missing entries get built-in values instead,
    // such as 15 for trtimeerror.
    EXPECT_EQ(p.passwords, (std::array<QString, 3>{}));
    EXPECT_EQ(p.masterpassword, QString());
    EXPECT_EQ(p.trtimeerror, 0);
    EXPECT_EQ(p.headline, QString());
    EXPECT_EQ(p.release, u"2.0.0.0"_s);
    EXPECT_FALSE(p.exists);
    EXPECT_FALSE(QFileInfo::exists(pc.iniPath())); // reading creates nothing
}

TEST_F(Settings, DataFolderThatCannotBeUsedIsNone) {
    // A zero, the word none, a relative path, an absolute path that does not exist and an empty
    // entry must give the same result.
    const QString cases[] = {u"0"_s, u"none"_s, u"Data/"_s, pc.dir.root() + u"missing/"_s,
                             QString()};
    for (const QString& folder : cases) {
        pc.writeIni({u"[Directorys]"_s, u"Datafolder="_s + folder});
        EXPECT_EQ(settings.getproperties().dirs.dbdir, u"none"_s) << folder.toStdString();
    }
    // chopped(1) takes the separator off the end, and the value read must have it again, since
    // file names are appended to the folder directly.
    pc.writeIni({u"[Directorys]"_s, u"Datafolder="_s + pc.dir.dataDir().chopped(1)});
    EXPECT_EQ(settings.getproperties().dirs.dbdir, pc.dir.dataDir()); // separator added
}

TEST_F(Settings, PcWithoutPortsTakesTheZoneTableFromTheSetupFile) {
    // No Com entry appears here, so this is not an online PC. Its CC=5, mail server and setclock
    // must therefore have no effect.
    pc.writeIni({u"[Directorys]"_s, pc.dataFolderLine(), u"[Zone2]"_s, u"CC=5"_s,
                 u"[Communication]"_s, u"smtpserver=ignored"_s, u"[Others]"_s, u"setclock=True"_s});
    pc.writeSetup({u"[Zone2]"_s, u"Com=3"_s, u"CC=6"_s, u"[Zone4]"_s, u"Com=3"_s});

    const properties p = settings.getproperties();
    EXPECT_FALSE(p.onlinepc);
    EXPECT_EQ(p.com[2], ComPort{3});
    EXPECT_EQ(p.com[4], ComPort{3});
    EXPECT_EQ(p.cc[2], 3); // zone 4 is the highest on port 3 and has no CC
    EXPECT_EQ(p.smtpserver, QString());
    EXPECT_FALSE(p.setclock);
    EXPECT_EQ(p.trtimeerror, 15);
}

TEST_F(Settings, NumberBeyondAByteIsRefusedNotCut) {
    const CapturedWarnings warnings("zelva.settings");
    // Cut to a byte, 300 would become 44. 267 would become 11, which is the current language as
    // well, so the count of three warnings is what shows that it was refused.
    pc.writeIni({u"[Zone7]"_s, u"Com=300"_s, u"CC=-1"_s, u"[Program]"_s, u"Language=267"_s});
    const properties p = settings.getproperties();
    EXPECT_EQ(p.com[7], noComPort); // not port 44
    EXPECT_EQ(p.cc[7], 0);
    EXPECT_EQ(p.language, 11);
    EXPECT_FALSE(p.onlinepc);
    EXPECT_EQ(warnings.messages().size(), 3);
}

TEST_F(Settings, UnreadableSetupFileKeepsThePlantWideSettingsReadBefore) {
    pc.writeIni({u"[Directorys]"_s, pc.dataFolderLine()});
    pc.writeSetup({u"[Program]"_s, u"Headline=Plant"_s, u"password0=eins"_s, u"[Others]"_s,
                   u"trtimeerror=30"_s, u"[Zone2]"_s, u"Com=3"_s, u"CC=6"_s});
    ASSERT_EQ(settings.getproperties().headline, u"Plant"_s);

    QFile::remove(pc.setupPath());
    // Reading a folder as a file fails whatever rights the test runs with, which withdrawn file
    // permissions would not ensure. The path still exists, so this is a read failure and not a
    // missing setup file.
    ASSERT_TRUE(QDir().mkpath(pc.setupPath())); // a folder where the file should be
    const CapturedWarnings warnings("zelva.settings");
    const properties p = settings.getproperties();
    EXPECT_EQ(p.headline, u"Plant"_s);
    EXPECT_EQ(p.passwords[password0], u"eins"_s);
    EXPECT_EQ(p.trtimeerror, 30);
    // This PC has no ports of its own, so its zone table came from the setup file too and has to
    // survive the failed read with the headline and passwords.
    EXPECT_EQ(p.com[2], ComPort{3});
    EXPECT_EQ(p.cc[2], 6);
    EXPECT_EQ(warnings.messages().size(), 1);
}

TEST_F(Settings, GetpropertiesReplacesUnsavedEdits) {
    writeOnlineIni();
    settings.getproperties();
    settings.record().headline = u"edited"_s;
    settings.record().com[3] = ComPort{8};
    const properties p = settings.getproperties();
    // Empty, and not the ini file's "Local headline": with a data folder in use the setup file
    // decides the headline, and here it has none.
    EXPECT_EQ(p.headline, QString());
    EXPECT_EQ(p.com[3], ComPort{2});
    EXPECT_EQ(settings.previous().com[3], ComPort{2});
}

TEST_F(Settings, InitdirsActsOnce) {
    settings.record().dirs.localdir = u"/elsewhere/"_s;
    settings.initdirs();
    EXPECT_EQ(settings.record().dirs.localdir, u"/elsewhere/"_s);
}

TEST_F(Settings, WriteiniWritesOnlyItsOwnKeys) {
    writeOnlineIni({u"[Foreign]"_s, u"a=b"_s});
    ASSERT_TRUE(IniDocument::update(pc.iniPath(), [](IniDocument& ini) {
        // An unknown key inside a section that writeini does write; the separate [Foreign] section
        // covers the case of a section it does not know.
        ini.writeString(u"Others"_s, u"custom"_s, u"kept"_s);
        ini.writeBool(u"Program"_s, u"Remote"_s, true);
    }));
    pc.writeSetup(
        {u"[DeviceIndex]"_s, u"Typ=1"_s, u"Dev0001=End"_s, u"[Program]"_s, u"password1=zweit"_s});
    settings.getproperties();
    settings.record().headline = u"New headline"_s;
    settings.record().smtppwd = u"Neu-Pass"_s;
    settings.record().trtimeerror = 25;
    ASSERT_TRUE(settings.writeini());

    EXPECT_EQ(pc.iniValue(u"Others"_s, u"custom"_s), u"kept"_s);
    EXPECT_EQ(pc.iniValue(u"Foreign"_s, u"a"_s), u"b"_s);
    EXPECT_EQ(pc.iniValue(u"Program"_s, u"Remote"_s), u"True"_s);
    EXPECT_EQ(pc.iniValue(u"Program"_s, u"Headline"_s), u"New headline"_s);
    // The file said CC=7. The zone rules replaced it in the record during reading, and the save
    // stores that result.
    EXPECT_EQ(pc.iniValue(u"Zone3"_s, u"CC"_s), u"2"_s);
    // Zones without a port are written as well, with 0, so a port removed in the record does not
    // linger in the file.
    EXPECT_EQ(pc.iniValue(u"Zone200"_s, u"Com"_s), u"0"_s);
    EXPECT_EQ(pc.iniValue(u"Others"_s, u"zv13zone9"_s), u"2"_s); // never written, kept
    EXPECT_EQ(pc.iniValue(u"Others"_s, u"zv13zone1"_s), std::nullopt);
    EXPECT_EQ(pc.iniValue(u"modul1"_s, u"modul1"_s), std::nullopt);
    const auto coded = pc.iniValue(u"Communication"_s, u"smtppwd"_s);
    ASSERT_TRUE(coded);
    EXPECT_EQ(coded->size(), 131);
    // The flag sets the direction: true codes the text for the file, false turns it back into the
    // plain password.
    EXPECT_EQ(TSettings::codepwd(*coded, false), u"Neu-Pass"_s);

    EXPECT_EQ(pc.setupValue(u"DeviceIndex"_s, u"Dev0001"_s), u"End"_s);
    EXPECT_EQ(pc.setupValue(u"Program"_s, u"Headline"_s), u"New headline"_s);
    // The ports came from the ini file; saving on an online PC copies them to the setup file,
    // where PCs without ports read their zone table.
    EXPECT_EQ(pc.setupValue(u"Zone9"_s, u"Com"_s), u"4"_s);
    EXPECT_EQ(pc.setupValue(u"Others"_s, u"trtimeerror"_s), u"25"_s);
    EXPECT_EQ(pc.setupValue(u"Program"_s, u"password2"_s), std::nullopt);
    EXPECT_EQ(pc.setupValue(u"Program"_s, u"passwordmaster"_s), std::nullopt);
}

TEST_F(Settings, PcWithoutPortsNeverWritesTheSetupFileOrTheMailSettings) {
    pc.writeIni(
        {u"[Directorys]"_s, pc.dataFolderLine(), u"[Communication]"_s, u"smtpserver=kept"_s});
    pc.writeSetup({u"[Program]"_s, u"Headline=Plant"_s, u"password0=eins"_s});
    // Comparing the bytes before and after also catches a rewrite that would leave the same values
    // in a different layout.
    const QByteArray setupBefore = SettingsDir::bytes(pc.setupPath());
    settings.getproperties();
    settings.record().headline = u"Mine"_s;
    // An edit in the record that must not reach the file: mail settings belong to the online PC,
    // while the headline below is still saved locally.
    settings.record().smtpserver = u"changed"_s;
    ASSERT_TRUE(settings.writeini());
    EXPECT_EQ(SettingsDir::bytes(pc.setupPath()), setupBefore);
    EXPECT_EQ(pc.iniValue(u"Communication"_s, u"smtpserver"_s), u"kept"_s);
    EXPECT_EQ(pc.iniValue(u"Program"_s, u"Headline"_s), u"Mine"_s);
}

TEST_F(Settings, PlainPasswordsAreAcceptedAndWrittenHashed) {
    writeOnlineIni();
    pc.writeSetup(
        {u"[Program]"_s, u"password0=geheim"_s, u"password1=zweit"_s, u"passwordmaster=meister"_s});
    const properties read = settings.getproperties();
    EXPECT_TRUE(gatePasswordAccepted(u"geheim"_s, read));
    EXPECT_TRUE(gatePasswordAccepted(u"meister"_s, read));

    // Nothing typed: the save writes every password hashed, and counts no change.
    EXPECT_EQ(compareproperties(settings.record(), settings.previous()), 0);
    QString error;
    ASSERT_TRUE(settings.save(&error)) << error.toStdString();

    for (const auto& [key, plain] : {std::pair{u"password0"_s, u"geheim"_s},
                                     {u"password1"_s, u"zweit"_s},
                                     {u"passwordmaster"_s, u"meister"_s}}) {
        const auto stored = pc.setupValue(u"Program"_s, key);
        ASSERT_TRUE(stored) << key.toStdString();
        // Three checks together: the entry has the form of a hash, the old password still matches
        // it, and the plain text is not contained in it.
        EXPECT_TRUE(isPasswordHash(*stored)) << key.toStdString();
        EXPECT_TRUE(passwordMatches(plain, *stored)) << key.toStdString();
        EXPECT_FALSE(stored->contains(plain));
    }
    // Absent stays absent: its built-in value still applies.
    EXPECT_EQ(pc.setupValue(u"Program"_s, u"password2"_s), std::nullopt);
    const properties after = settings.getproperties();
    EXPECT_TRUE(gatePasswordAccepted(u"geheim"_s, after));
    EXPECT_TRUE(gatePasswordAccepted(u"fesok"_s, after));
    // password0 now has an entry of its own, so its built-in value must no longer be accepted,
    // whereas the built-in value of the absent password2 still is.
    EXPECT_FALSE(gatePasswordAccepted(u"zqv"_s, after));
}

TEST_F(Settings, DefaultFirstPasswordIsWrittenHashedOnTheFirstSave) {
    writeOnlineIni();
    // The data folder exists but the setup file does not, so password0 is read as its built-in
    // value. Unlike an absent password2, it is written out by the save.
    settings.getproperties();
    ASSERT_TRUE(settings.save(nullptr));
    const auto stored = pc.setupValue(u"Program"_s, u"password0"_s);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(passwordMatches(u"zqv"_s, *stored));
    // save reads the files back, so the record now holds the hash and no longer the plain text.
    EXPECT_EQ(settings.record().passwords[password0], *stored);
}

TEST_F(Settings, FirstSaveOfANewInstallationWritesNoEmptyPassword) {
    // A new installation: no data folder yet, so no setup file and no passwords were read.
    settings.getproperties();
    ASSERT_EQ(settings.record().passwords[password0], QString());
    settings.record().dirs.dbdir = pc.dir.dataDir();
    // The port makes this an online PC. Without it the save would not touch the setup file, and
    // the missing password entry would prove nothing.
    settings.record().com[3] = ComPort{2};
    ASSERT_TRUE(settings.save(nullptr));
    EXPECT_EQ(pc.setupValue(u"Program"_s, u"password0"_s), std::nullopt);
    // The read after the save has a data folder for the first time, so the built-in password now
    // applies although the file has no entry.
    EXPECT_TRUE(gatePasswordAccepted(u"zqv"_s, settings.record()));
}

TEST_F(Settings, AnEmptyPasswordEntryReadsAsNone) {
    writeOnlineIni();
    // The keys exist but hold nothing. They must count as absent, or an empty input could match an
    // empty password.
    pc.writeSetup(
        {u"[Program]"_s, u"password0="_s, u"password1="_s, u"password2="_s, u"passwordmaster="_s});
    const properties p = settings.getproperties();
    EXPECT_EQ(p.passwords[password0], u"zqv"_s);
    EXPECT_EQ(p.passwords[password1], u"lumotravia"_s);
    EXPECT_EQ(p.passwords[servicePassword], u"fesok"_s);
    EXPECT_EQ(p.masterpassword, u"qobyl"_s);
}

TEST_F(Settings, HashedPasswordIsWrittenBackAsItIs) {
    writeOnlineIni();
    // Hashing the stored hash once more would leave a value that the password no longer matches,
    // so it has to pass through unchanged.
    const QString hash = hashPassword(u"eins"_s);
    pc.writeSetup({u"[Program]"_s, u"password0="_s + hash});
    settings.getproperties();
    ASSERT_TRUE(settings.writeini());
    EXPECT_EQ(pc.setupValue(u"Program"_s, u"password0"_s), hash);
}

TEST_F(Settings, SaveMarksTheSettingsSavedAndReadsThemBack) {
    writeOnlineIni();
    settings.getproperties();
    EXPECT_FALSE(settings.saved());
    EXPECT_FALSE(settings.dialogdone());
    settings.record().com[12] = ComPort{6};
    ASSERT_TRUE(settings.save(nullptr));
    EXPECT_TRUE(settings.saved());
    EXPECT_TRUE(settings.dialogdone());
    EXPECT_EQ(pc.iniValue(u"exists"_s, u"exists"_s), u"True"_s);
    // Zone 12 was given port 6 but no central control. The zone rules run when the file is read
    // back and fill in 6.
    EXPECT_EQ(settings.record().cc[12], 6); // read back, with the zone rules applied
    EXPECT_EQ(settings.previous().cc[12], 6);
    // A separate read clears dialogdone, while the read that save does itself leaves it set.
    settings.readini();
    EXPECT_FALSE(settings.dialogdone());
}

TEST_F(Settings, NewSettingsFileHasNoAccessForOthersAndAnExistingOneKeepsItsMode) {
    // umask can only be read by setting it, so a temporary value is set and the old one is put
    // back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    settings.getproperties();
    ASSERT_TRUE(settings.writeini());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(pc.iniPath()).constData(), &info), 0);
    // 0640 is the most a new file may get, and the mask can reduce it further: 022 leaves 0640,
    // 077 leaves 0600.
    EXPECT_EQ(info.st_mode & 0777, 0640 & ~mask);

    // An unusual mode that neither 0640 nor the mask would produce, so finding it after the write
    // shows that it was kept.
    ASSERT_EQ(::chmod(QFile::encodeName(pc.iniPath()).constData(), 0604), 0);
    ASSERT_TRUE(settings.writeini());
    ASSERT_EQ(::stat(QFile::encodeName(pc.iniPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604);
}

TEST_F(Settings, UnreadableFileIsNeverReplaced) {
    writeOnlineIni();
    settings.getproperties();
    QFile::remove(pc.setupPath());
    // The setup file can now be neither read nor taken for missing. The save must fail, name the
    // file in the error, leave saved() false and keep the folder.
    ASSERT_TRUE(QDir().mkpath(pc.setupPath()));
    QString error;
    EXPECT_FALSE(settings.save(&error));
    EXPECT_TRUE(error.contains(u"ZV2XSystemSetup.zvw"_s)) << error.toStdString();
    EXPECT_FALSE(settings.saved());
    EXPECT_TRUE(QFileInfo(pc.setupPath()).isDir());
}

TEST_F(Settings, WithoutALocalDataDirectoryNothingIsWritten) {
    settings.record().dirs.localdir.clear();
    QString error;
    EXPECT_FALSE(settings.writeini(&error));
    EXPECT_FALSE(error.isEmpty());
    // A file name joined to an empty folder is a relative path, so a careless write would end up
    // in the current directory.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(u"ZV2X.ini"_s)));
}

TEST_F(Settings, WithoutALocalDataDirectoryNoWindowIsLookedForInTheCurrentDirectory) {
    // The process id keeps the title unique, because the lock lies in the current directory, which
    // test programs running at the same time may share.
    const QString title = u"SettingsProbe%1"_s.arg(QCoreApplication::applicationPid());
    PresenceLock holder;
    // The lock is really held there, so the probe below returns false only if an empty localdir
    // stops the search.
    ASSERT_TRUE(holder.hold(QDir::currentPath(), title));
    settings.record().dirs.localdir.clear();
    EXPECT_FALSE(settings.windowexists(title));
    holder.release();
    // The current directory is not one of the test's own folders, so the lock file is removed here
    // explicitly.
    QFile::remove(QDir::current().filePath(title + u".lock"_s));
}

TEST_F(Settings, WindowProbesSeeTheProgramsPresenceLocks) {
    EXPECT_FALSE(settings.frontendrunning());
    PresenceLock frontEnd;
    ASSERT_TRUE(frontEnd.hold(pc.dir.localDir(), u"ZV20FrontEnd"_s));
    EXPECT_TRUE(settings.frontendrunning());
    // The front end's lock is held at this point; the probe must go by title and not report a
    // different window.
    EXPECT_FALSE(settings.windowexists(u"Bivex"_s));
    PresenceLock gateway;
    ASSERT_TRUE(gateway.hold(pc.dir.localDir(), u"Bivex"_s));
    EXPECT_TRUE(settings.windowexists(u"Bivex"_s));
    frontEnd.release();
    EXPECT_FALSE(settings.frontendrunning());
}

} // namespace

// Whether the mail server's certificate is checked: on unless the file plainly says otherwise.
struct VerifyCase {
    // Becomes the last part of the test's name, where GoogleTest allows only letters, digits and
    // underscores.
    const char* name;
    std::optional<QString> value; // nothing: no key
    bool verify;
    bool warned;
};

// Deriving from Settings gives each value a fresh folder and the same language and initdirs setup
// as the tests above.
class VerifyCertificate : public Settings, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyCertificate, IsReadFromTheCommunicationSection) {
    const VerifyCase& c = GetParam();
    // Has to exist before getproperties runs, or the warning about the entry would not be
    // captured.
    const CapturedWarnings warnings("zelva.settings");
    writeOnlineIni();
    // Without a value the key stays out of the file, since writeOnlineIni does not write it. That
    // is a different case from an empty value: both leave the check on, but only the empty one
    // gives a warning.
    if (c.value)
        ASSERT_TRUE(IniDocument::update(pc.iniPath(), [&](IniDocument& ini) {
            ini.writeString(u"Communication"_s, u"smtpverifycert"_s, *c.value);
        }));
    EXPECT_EQ(settings.getproperties().smtpverifycert, c.verify);
    // Only messages that name the key count, so a warning about another entry cannot affect the
    // result.
    EXPECT_EQ(!warnings.messages().filter(u"smtpverifycert"_s).isEmpty(), c.warned)
        << warnings.messages().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Values, VerifyCertificate,
                         ::testing::Values(VerifyCase{"Absent", std::nullopt, true, false},
                                           VerifyCase{"True", u"True"_s, true, false},
                                           VerifyCase{"False", u"False"_s, false, false},
                                           VerifyCase{"LowerFalse", u"false"_s, false, false},
                                           VerifyCase{"Zero", u"0"_s, false, false},
                                           VerifyCase{"Damaged", u"nein"_s, true, true},
                                           VerifyCase{"Empty", u""_s, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Settings, VerifyCertificateIsWrittenOnAnOnlinePc) {
    writeOnlineIni();
    settings.getproperties();
    settings.record().smtpverifycert = false;
    ASSERT_TRUE(settings.writeini());
    // False is the value to test, because a missing key reads as true and would hide a setting
    // that was not saved.
    EXPECT_EQ(pc.iniValue(u"Communication"_s, u"smtpverifycert"_s), u"False"_s);
    EXPECT_FALSE(settings.getproperties().smtpverifycert);
}
