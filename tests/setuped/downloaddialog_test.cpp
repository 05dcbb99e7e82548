/*
 * Drives the windows for the setup download and for programming station names through their
 * buttons, and compares the texts they show. The fixture prepares a data folder, a link and the
 * download object that works on them. Time comes from a variable handed out through lambdas, and
 * the station test moves the work on by calling tick itself, so neither test waits for a real
 * clock. Each test also saves a picture of its window.
 */
#include "apps/setuped/ui/downloaddialog.h"
#include "apps/setuped/ui/stationprogdialog.h"

#include "shared/link/sendfilename.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/setupuserrecord.h"
#include "shared/link/systemsetupfile.h"
#include "shared/link/zvfe.h"
#include "shared/link/zvsetup.h"
#include "shared/model/statusfile.h"
#include "shared/plant/blocktrans.h"
#include "shared/services/language.h"
#include "tests/plant/blocklog.h"
#include "tests/support/guiapplication.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace blocktest;

namespace {

// The folder is made first because saving an image does not create missing folders.
void screenshot(QWidget& w, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    EXPECT_TRUE(w.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name));
}

// Members are constructed in the order they are declared, so link.init runs before blocks and
// download receive the link. Keep link, blocks and users above download, which takes all three.
class DownloadDialogTest : public BlockLogTest {
  protected:
    // Runs after the members are constructed, so the event is written through a link that is
    // already initialised. The application object must exist before a test creates its first
    // widget.
    void SetUp() override {
        guiApplication();
        BlockLogTest::SetUp();
        dir.writeFile("Data/CAN-Data/" + sendFileName(at(0), 0), {});
        event20 older{};
        older.type = 1;
        older.time = at(16, 0);
        ASSERT_EQ(link.eventfiles().writeevent(older), ZvResult::Done);
        // QFile::copy does not overwrite, so the folder must not hold a language file yet. The
        // literal texts expected in the tests come from language 0 of this file.
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVA_PROGRAM_FOLDER "/zv20language.zvw"),
                                zvpath::join(dir.localDir(), QStringLiteral("zv20language.zvw"))));
        language.setlangdir(dir.localDir());
        language.setlanguage(0);
    }

    std::chrono::steady_clock::time_point now{};
    TLanguage language;
    TZVFE link;
    bool linked = link.init(dir.dataDir(), LinkMode::Viewer);
    TBlockTrans blocks{link};
    TSetup users{dir.dataDir(), language};
    // The clock lambda captures this and reads now at each call, so a test could move time on by
    // changing the member.
    SetupDownload download{link, blocks, users, [](uint8_t, uint8_t) { return uint16_t{65535}; },
                           [this] { return now; }};
};

TEST_F(DownloadDialogTest, AskedFirstThenStartsAndListsTheProgress) {
    QString asked;
    bool answer = false;
    // Both variables are captured by reference, so the same window can be refused first and
    // accepted later just by changing answer.
    TDownload dialog(download, language, [&](const QString& q) {
        asked = q;
        return answer;
    });
    properties settings{};
    settings.cc[1] = 2;
    EXPECT_FALSE(dialog.ShowDownload(0, settings));
    EXPECT_EQ(asked, QStringLiteral("The data is read from the central control.\n"
                                    "Data already stored will be overwritten!\nContinue?"));
    EXPECT_FALSE(dialog.ShowDownload(2, settings));
    answer = true;
    ASSERT_TRUE(dialog.ShowDownload(0, settings));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Setup Transfer"));
    EXPECT_EQ(dialog.Button1->text(), QStringLiteral("Load Setup from CC"));
    EXPECT_TRUE(dialog.Button1->isEnabled());
    EXPECT_FALSE(dialog.Button2->isEnabled());
    dialog.show();
    dialog.Edit1->setValue(2);
    dialog.Button1->click();
    EXPECT_TRUE(download.busy());
    EXPECT_TRUE(dialog.Memo1->toPlainText().contains(QStringLiteral(": Download started...")));
    screenshot(dialog, QStringLiteral("download.png"));
    dialog.close();
    EXPECT_TRUE(download.busy()) << "closing the window lets the download run on";
}

// The first tick after the start reports the name found, and the tick after the cancel click
// leaves the window idle with its closing message.
TEST_F(DownloadDialogTest, ProgramStationsButtonStartsAndCancels) {
    ASSERT_EQ(link.statusfiles().resetstatusfiles(), ZvResult::Done);
    user u = setupfile::defaultuser(0);
    u.valid = true;
    u.dest = 0x1234;
    u.name = u"Ward 3";
    users.setuser(0, u);
    ASSERT_TRUE(SystemSetupFile::edit(dir.dataDir(), [](IniDocument& setup) {
        zvdevice d;
        std::memset(&d, 255, sizeof d);
        // Zone 2 is the high byte and device 5 the low byte, so this matches the index entry for
        // 1, 2, 5 and the id of the version record below. Fields not set here keep their 255
        // bytes.
        d.devnr = 0x0205;
        d.cc = 1;
        d.typ = 23;
        d.oben = 0;
        setupfile::writedevindex(setup, setupfile::sectionname(1, 2, 5), 1);
        setupfile::writedevice(setup, d);
    }));
    zvstatus2 version{};
    version.id = 0x0205;
    version.version = 0x60102;
    ASSERT_EQ(link.statusfiles().writestatus2(version), ZvResult::Done);
    // Each block is accepted and reported as sent at once, so the programmer never has to wait for
    // the link.
    StationProgrammer programmer(
        users, link.statusfiles(), [](const blockrecord&) { return true; },
        [] { return BlockSendStatus::Sent; }, [this] { return now; });
    SystemSetupFile file(dir.dataDir());
    // Opened after the edit above, so that the document given to the dialog contains the new
    // station.
    file.opensetup();
    TProgStatNames dialog(programmer, language,
                          [&]() -> const IniDocument& { return file.document(); });
    dialog.show();
    // Read before the click, because the same button shows the cancel text while the programmer
    // runs.
    const QString idle = dialog.Button1->text();
    dialog.Button1->click();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Program Stations"));
    EXPECT_EQ(dialog.Button1->text(), QStringLiteral("cancel"));
    programmer.tick();
    EXPECT_TRUE(dialog.Memo1->toPlainText().contains(QStringLiteral("Names found: 1")));
    screenshot(dialog, QStringLiteral("stationprog.png"));
    dialog.Button1->click();
    programmer.tick();
    EXPECT_EQ(idle, QStringLiteral("Start"));
    EXPECT_EQ(dialog.Button1->text(), idle);
    EXPECT_TRUE(dialog.Memo1->toPlainText().endsWith(QStringLiteral("Transfer complete")));
}

} // namespace
