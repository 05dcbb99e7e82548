/*
 * Drives the settings dialog as a user would and checks what it shows, refuses and writes. Each
 * test prepares the settings files in a temporary folder, shows the dialog, edits its fields or
 * the zone grid and clicks a button. Results are read from the settings record, from the local ini
 * file and from the shared setup file. A grid edit is handled a moment later by a timer, so a test
 * has to let that timer run before it looks. Messages to the user are collected in a list.
 */
#include "shared/link/ui/settingsdialog.h"

#include "shared/link/passwordcheck.h"
#include "tests/link/settingsdir.h"
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class Dialog : public ::testing::Test {
  protected:
    // Runs before the first fixture object is built. The dialog is a member of the fixture, and Qt
    // needs its application object before any widget exists.
    static void SetUpTestSuite() { pinCheckFont(guiApplication()); }

    void SetUp() override {
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
        ASSERT_TRUE(language.isloaded());
        settings.initdirs();
        // Takes the place of a message box, so that a refused input does not stop the test and its
        // text can be compared.
        dialog.setNoticeHandler([this](const QString& text) { notices.append(text); });
    }

    // No zone has a port here, which is what makes a PC offline. The COM3 line only prepares a
    // device name for the tests that enter port 3.
    void writeOfflineIni() const {
        pc.writeIni(
            {u"[Directorys]"_s, pc.dataFolderLine(), u"[ComPorts]"_s, u"COM3=/dev/pts/42"_s});
    }
    // Zone 1 on port 1 with central control 4, and the mail settings.
    void writeOnlineIni() const {
        // The mail password is stored in coded form; codepwd with true codes it and with false
        // turns it back.
        pc.writeIni({u"[Directorys]"_s, pc.dataFolderLine(), u"[Zone1]"_s, u"Com=1"_s, u"CC=4"_s,
                     u"[Communication]"_s, u"smtpserver=mail.example"_s,
                     u"smtppwd="_s + TSettings::codepwd(u"Mail-Pass"_s, true),
                     u"smtpsendemail=zelva@plant.example"_s, u"smtpsendname=Zelva"_s,
                     u"errormailadr=service@plant.example"_s});
    }

    // Zones count from 1 and grid rows from 0.
    QTableWidgetItem* cell(int zone, int column) const {
        return dialog.zoneGrid->item(zone - 1, column);
    }
    // As a user's edit: the grid reports it, and the dialog refills itself a moment later.
    void editCell(int zone, int column, const QString& text) {
        cell(zone, column)->setText(text);
        settle();
    }
    // Processes events until the dialog's timer has stopped, for at most 2 seconds, so that a
    // timer that keeps running cannot hang the test. The last call handles what the timer itself
    // set off.
    void settle() {
        QElapsedTimer clock;
        clock.start();
        while (dialog.Checktimer->isActive() && clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    }
    void saveScreenshot(const QString& name) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
        EXPECT_TRUE(dialog.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name));
    }

    // The order matters: settings refers to language and the dialog to both, so they are built in
    // this order and destroyed in reverse.
    SettingsDir pc;
    TLanguage language;
    TSettings settings{language};
    SettingsDialog dialog{settings, language};
    QStringList notices;
};

TEST_F(Dialog, EveryTextFitsItsRoomAtTheDefaultSize) {
    writeOfflineIni();
    dialog.show();
    settle();
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        SCOPED_TRACE(tab);
        // Each tab has to be brought to the front and its events processed, so that its page is
        // laid out before the texts are measured.
        tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        saveScreenshot(u"settings_fit_tab%1.png"_s.arg(tab));
        const auto clipped = clippedTexts(dialog);
        EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
    }
}

TEST_F(Dialog, GridEditMakesThePcOnlineAndSaveWritesBothFiles) {
    writeOfflineIni();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), u"Settings V "_s + QStringLiteral(ZELVA_VERSION));
    EXPECT_FALSE(dialog.errorMailBox->isEnabled());
    EXPECT_EQ(cell(7, SettingsDialog::zoneColumn)->text(), u"7"_s);

    // The first port entered turns the PC from offline to online, which unlocks the mail and
    // password controls without a save.
    editCell(7, SettingsDialog::portColumn, u"3"_s);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'|').toStdString();
    EXPECT_TRUE(dialog.errorMailBox->isEnabled());
    EXPECT_TRUE(dialog.passwordEdit->isEnabled());
    EXPECT_EQ(cell(7, SettingsDialog::ccColumn)->text(), u"3"_s); // the port's number
    // Comes from the COM3 line of the ini file, looked up by the port just typed.
    EXPECT_EQ(cell(7, SettingsDialog::deviceColumn)->text(), u"/dev/pts/42"_s);

    dialog.headlineEdit->setText(u"Plant North"_s);
    dialog.autostartProgrammerBox->setChecked(true);
    dialog.setClockBox->setChecked(true);
    dialog.errorMailBox->setChecked(true);
    dialog.smtpServerEdit->setText(u"mail.plant.example"_s);
    dialog.smtpPortEdit->setText(u"587"_s);
    dialog.smtpUserEdit->setText(u"zelva"_s);
    dialog.smtpPasswordEdit->setText(u"Mail-Pass"_s);
    dialog.smtpSenderAddressEdit->setText(u"zelva@plant.example"_s);
    dialog.passwordEdit->setText(u"neu-pw"_s);
    dialog.transportTimeLimitEdit->setText(u"22"_s);
    saveScreenshot(u"settingsdialog-zones.png"_s);
    dialog.pages->setCurrentIndex(1);
    saveScreenshot(u"settingsdialog-email.png"_s);
    dialog.pages->setCurrentIndex(3);
    saveScreenshot(u"settingsdialog-options.png"_s);

    dialog.saveButton->click();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'|').toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(settings.saved());
    EXPECT_TRUE(settings.dialogdone());
    // The changes are flags: the new port sets the link one, and fields such as the headline set
    // the other.
    EXPECT_EQ(settings.record().changes, otherSettingsChanged | linkSettingsChanged);

    EXPECT_EQ(pc.iniValue(u"Zone7"_s, u"Com"_s), u"3"_s);
    EXPECT_EQ(pc.iniValue(u"Zone7"_s, u"CC"_s), u"3"_s);
    EXPECT_EQ(pc.iniValue(u"Program"_s, u"Autostart1"_s), u"True"_s);
    EXPECT_EQ(pc.iniValue(u"Program"_s, u"Release"_s), u"V "_s + QStringLiteral(ZELVA_VERSION));
    EXPECT_EQ(pc.iniValue(u"Others"_s, u"setclock"_s), u"True"_s);
    EXPECT_EQ(pc.iniValue(u"Communication"_s, u"smtpport"_s), u"587"_s);
    EXPECT_EQ(pc.iniValue(u"Communication"_s, u"smtpsendemail"_s), u"zelva@plant.example"_s);
    // The ini file holds the coded form, so it is decoded before the comparison.
    EXPECT_EQ(TSettings::codepwd(*pc.iniValue(u"Communication"_s, u"smtppwd"_s), false),
              u"Mail-Pass"_s);
    EXPECT_EQ(pc.iniValue(u"ComPorts"_s, u"COM3"_s), u"/dev/pts/42"_s);
    // The setup file gets what all PCs share, such as headline and time limit. The zone table goes
    // into both files.
    EXPECT_EQ(pc.setupValue(u"Program"_s, u"Headline"_s), u"Plant North"_s);
    EXPECT_EQ(pc.setupValue(u"Others"_s, u"trtimeerror"_s), u"22"_s);
    EXPECT_EQ(pc.setupValue(u"Zone7"_s, u"Com"_s), u"3"_s);
    const auto password = pc.setupValue(u"Program"_s, u"password0"_s);
    ASSERT_TRUE(password);
    // Only a hash is stored, so the password can be matched but not read back. The check after it
    // makes sure that not just any text matches.
    EXPECT_TRUE(passwordMatches(u"neu-pw"_s, *password));
    EXPECT_FALSE(passwordMatches(u"zqv"_s, *password));
}

TEST_F(Dialog, OneCentralControlOnTwoPortsIsRefusedAfterTheEditAndAtSave) {
    writeOnlineIni();
    dialog.show();
    // The whole file is kept, so that even a partial save would be noticed.
    const QByteArray before = SettingsDir::bytes(pc.iniPath());
    // Harmless by itself: the new zone gets the port's number 2 as its central control, and zone 1
    // has 4.
    editCell(2, SettingsDialog::portColumn, u"2"_s);
    EXPECT_TRUE(notices.isEmpty());
    editCell(2, SettingsDialog::ccColumn, u"4"_s);
    EXPECT_EQ(notices, QStringList{language.gettext(65)});

    dialog.saveButton->click();
    // Saving repeats the check rather than relying on the notice shown after the edit, so the same
    // text comes a second time.
    EXPECT_EQ(notices, (QStringList{language.gettext(65), language.gettext(65)}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(settings.saved());
    EXPECT_EQ(SettingsDir::bytes(pc.iniPath()), before);
    EXPECT_FALSE(QFile::exists(pc.setupPath()));
}

TEST_F(Dialog, PortBeyondAByteIsRefusedNotCut) {
    writeOnlineIni();
    dialog.show();
    editCell(1, SettingsDialog::portColumn, u"300"_s);
    EXPECT_EQ(notices, QStringList{u"COM port: 0 - 255"_s});
    // Cut to a byte, 300 would become 300 - 256 = 44, a valid port that nobody typed. The cell
    // goes back to its former value instead.
    EXPECT_EQ(cell(1, SettingsDialog::portColumn)->text(), u"1"_s); // kept, not 44
    EXPECT_EQ(settings.record().com[1], ComPort{1});

    // Cut to a byte this would be 0.
    editCell(1, SettingsDialog::ccColumn, u"256"_s);
    EXPECT_EQ(notices.last(), u"CC: 0 - 255"_s);
    EXPECT_EQ(cell(1, SettingsDialog::ccColumn)->text(), u"4"_s);

    // Typed and saved at once, before the grid could report it.
    {
        // With the grid's signals blocked the dialog does not learn of the edit, so the save has
        // to check the cell texts itself.
        const QSignalBlocker quiet(dialog.zoneGrid);
        cell(7, SettingsDialog::portColumn)->setText(u"300"_s);
    }
    dialog.saveButton->click();
    EXPECT_EQ(notices.last(), u"COM port: 0 - 255"_s);
    EXPECT_TRUE(dialog.isVisible());
    // No key at all, so the refused save did not write the zone either.
    EXPECT_EQ(pc.iniValue(u"Zone7"_s, u"Com"_s), std::nullopt);
}

TEST_F(Dialog, UntouchedPasswordIsNoChangeAndIsWrittenHashed) {
    writeOnlineIni();
    // A password in clear text, to see that a save turns it into a hash even when nobody touches
    // the field.
    pc.writeSetup({u"[Program]"_s, u"password0=geheim"_s});
    dialog.show();
    // The stored password is not shown. An empty field at the save therefore means unchanged, not
    // a wish for no password.
    EXPECT_EQ(dialog.passwordEdit->text(), QString());
    EXPECT_EQ(dialog.passwordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.smtpPasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.smtpPasswordEdit->maxLength(), 32);

    dialog.errorMailAddressEdit->setText(u"other@plant.example"_s); // not a compared setting
    dialog.saveButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The new mail address is written all the same; the flags only tell of settings that are
    // compared.
    EXPECT_EQ(settings.record().changes, 0);
    EXPECT_EQ(pc.iniValue(u"Communication"_s, u"errormailadr"_s), u"other@plant.example"_s);
    // The sender fields and the SMTP password were shown, so the save keeps them.
    EXPECT_EQ(pc.iniValue(u"Communication"_s, u"smtpsendemail"_s), u"zelva@plant.example"_s);
    EXPECT_EQ(pc.iniValue(u"Communication"_s, u"smtpsendname"_s), u"Zelva"_s);
    EXPECT_EQ(TSettings::codepwd(*pc.iniValue(u"Communication"_s, u"smtppwd"_s), false),
              u"Mail-Pass"_s);
    const auto stored = pc.setupValue(u"Program"_s, u"password0"_s);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(isPasswordHash(*stored));
    EXPECT_TRUE(passwordMatches(u"geheim"_s, *stored));
}

TEST_F(Dialog, TypingTheSamePasswordAgainIsNoChange) {
    writeOnlineIni();
    const QString hash = hashPassword(u"geheim"_s);
    pc.writeSetup({u"[Program]"_s, u"password0="_s + hash});
    dialog.show();
    dialog.passwordEdit->setText(u"geheim"_s);
    dialog.saveButton->click();
    // The typed text matches the stored hash and so counts as the same password, and the hash in
    // the file stays as it was.
    EXPECT_EQ(settings.record().changes, 0);
    EXPECT_EQ(pc.setupValue(u"Program"_s, u"password0"_s), hash);
}

TEST_F(Dialog, ChosenDataFolderCountsAsALinkChange) {
    writeOnlineIni();
    const QString other = pc.dir.root() + u"Other"_s;
    ASSERT_TRUE(QDir().mkpath(other));
    QString offered;
    // Stands in for the folder dialog: it notes the folder it was offered and returns one without
    // a trailing separator.
    dialog.setFolderChooser([&](const QString& current) {
        offered = current;
        return other;
    });
    dialog.show();
    dialog.dataFolderButton->click();
    EXPECT_EQ(offered, pc.dir.dataDir());
    // The dialog adds the separator.
    EXPECT_EQ(dialog.dataFolderEdit->text(), other + u"/"_s);
    dialog.saveButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(settings.record().changes, linkSettingsChanged);
    EXPECT_EQ(pc.iniValue(u"Directorys"_s, u"Datafolder"_s), other + u"/"_s);
}

TEST_F(Dialog, CancelAfterASaveKeepsWhatThatSaveChanged) {
    writeOnlineIni();
    dialog.show();
    dialog.headlineEdit->setText(u"Renamed"_s);
    dialog.saveButton->click();
    ASSERT_EQ(settings.record().changes, otherSettingsChanged);
    // Reading the settings again starts a new round, in which dialogdone is false until the dialog
    // closes.
    settings.readini();
    EXPECT_FALSE(settings.dialogdone());
    dialog.show();
    dialog.headlineEdit->setText(u"Not kept"_s);
    dialog.cancelButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(settings.dialogdone());
    // A cancel must not clear the flags, or whoever reads them after it would miss the headline
    // saved before.
    EXPECT_EQ(settings.record().changes, otherSettingsChanged);
    EXPECT_EQ(pc.setupValue(u"Program"_s, u"Headline"_s), u"Renamed"_s);
}

TEST_F(Dialog, FailedSaveLeavesTheChangesOfTheLastSave) {
    writeOnlineIni();
    dialog.show();
    // Cleared by hand to stand for a last save without changes. If the refused save wrote its
    // flags, the new headline would show here.
    settings.record().changes = 0;
    dialog.headlineEdit->setText(u"Renamed"_s);
    editCell(2, SettingsDialog::portColumn, u"2"_s);
    editCell(2, SettingsDialog::ccColumn, u"4"_s); // conflicts with zone 1
    dialog.saveButton->click();
    EXPECT_EQ(settings.record().changes, 0);
}

TEST_F(Dialog, DataFolderThatOtherProgramsCannotReachIsRefused) {
    dialog.show();
    // A bare name, a relative path and no path at all: other programs could not find the same
    // folder by any of them.
    for (const QString& folder : {u"none"_s, u"Data/"_s, QString()}) {
        notices.clear();
        dialog.dataFolderEdit->setText(folder);
        dialog.saveButton->click();
        EXPECT_EQ(notices, QStringList{language.gettext(55)}) << folder.toStdString();
        EXPECT_TRUE(dialog.isVisible());
    }
    // There was no ini file at the start, so its absence shows that none of the three saves wrote
    // one.
    EXPECT_FALSE(QFile::exists(pc.iniPath()));
}

TEST_F(Dialog, FailedWriteIsShownAndTheDialogStaysOpen) {
    writeOnlineIni();
    // A folder of that name makes writing the file fail whatever rights the test runs with.
    ASSERT_TRUE(QDir().mkpath(pc.setupPath())); // a folder where the setup file should be
    dialog.show();
    dialog.saveButton->click();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(u"ZV2XSystemSetup.zvw"_s))
        << notices.first().toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(settings.saved());
}

TEST_F(Dialog, PcWithoutPortsShowsNoZoneTableAndLocksTheOnlineControls) {
    writeOfflineIni();
    // The shared file carries the zone table of the online PC. This PC has no ports of its own in
    // its ini file.
    pc.writeSetup({u"[Zone4]"_s, u"Com=2"_s, u"CC=5"_s, u"[Others]"_s, u"trtimeerror=40"_s});
    dialog.show();
    EXPECT_EQ(settings.record().com[4], ComPort{2}); // the online PC's table, not shown here
    EXPECT_EQ(cell(4, SettingsDialog::portColumn)->text(), QString());
    for (QWidget* control : std::initializer_list<QWidget*>{
             dialog.setClockBox, dialog.setTanBox, dialog.passwordEdit, dialog.errorMailBox,
             dialog.errorPagerBox, dialog.smtpServerEdit, dialog.errorMailTextEdit,
             dialog.transportTimeLimitEdit})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // The sender's address and name stay open on an offline PC, while the rest of the mail
    // settings checked above are locked.
    EXPECT_TRUE(dialog.smtpSenderAddressEdit->isEnabled());
    EXPECT_TRUE(dialog.smtpSenderNameEdit->isEnabled());
    // Locked controls still show their values.
    EXPECT_EQ(dialog.transportTimeLimitEdit->text(), u"40"_s);
    EXPECT_EQ(dialog.dataFolderEdit->text(), pc.dir.dataDir());
    EXPECT_EQ(dialog.localFolderEdit->text(), pc.dir.localDir());
    EXPECT_EQ(dialog.languageEdit->text(), u"English"_s);
    EXPECT_EQ(dialog.focusWidget(), dialog.saveButton);
}

TEST_F(Dialog, ConfirmedLanguageChangesCaptionsAndIsKeptForTheSave) {
    writeOfflineIni();
    dialog.show();
    // A value other than 0, so that taking over the chosen language can be told from leaving it
    // alone.
    settings.record().language = 7;
    // A chooser that ends with no language loaded counts as not confirmed, so the record keeps its
    // 7.
    dialog.setLanguageChooser([this] { language.clearloaded(); });
    dialog.languageButton->click();
    EXPECT_EQ(settings.record().language, 7); // not confirmed
    dialog.setLanguageChooser([this] { language.loadlanguage(0); });
    dialog.languageButton->click();
    EXPECT_EQ(settings.record().language, 0);
    EXPECT_EQ(dialog.languageEdit->text(), u"English"_s);
}

} // namespace

TEST_F(Dialog, PcMadeOnlineKeepsTheCertificateCheck) {
    writeOfflineIni();
    dialog.show();
    // The ini file has no key for the check, so it is on by default.
    EXPECT_TRUE(dialog.smtpVerifyCertBox->isChecked());
    editCell(7, SettingsDialog::portColumn, u"3"_s);
    dialog.saveButton->click();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'|').toStdString();
    // The save writes the default out. An offline PC that goes online must not end up with the
    // check turned off.
    EXPECT_EQ(pc.iniValue(u"Communication"_s, u"smtpverifycert"_s), u"True"_s);
}

TEST_F(Dialog, CertificateCheckBoxShowsAndSavesTheSetting) {
    // Online and with the check turned off in the file, the opposite of the default, so the box
    // has to follow the file.
    pc.writeIni({u"[Directorys]"_s, pc.dataFolderLine(), u"[Zone1]"_s, u"Com=1"_s, u"CC=4"_s,
                 u"[Communication]"_s, u"smtpserver=mail.example"_s, u"smtpverifycert=False"_s});
    dialog.show();
    EXPECT_EQ(dialog.smtpVerifyCertBox->text(), language.gettext(820));
    EXPECT_TRUE(dialog.smtpVerifyCertBox->isEnabled());
    EXPECT_FALSE(dialog.smtpVerifyCertBox->isChecked());
    dialog.smtpVerifyCertBox->setChecked(true);
    dialog.saveButton->click();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'|').toStdString();
    EXPECT_EQ(pc.iniValue(u"Communication"_s, u"smtpverifycert"_s), u"True"_s);
}
