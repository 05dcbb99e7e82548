#include "apps/panel/ui/alertwindow.h"
#include "apps/panel/ui/dravikmodul.h"
#include "apps/panel/ui/optionsdialog.h"
#include "apps/panel/ui/panelmain.h"
#include "apps/panel/zvpanelscan.h"
#include "shared/link/sendfilename.h"
#include "shared/link/setupuserrecord.h"
#include "shared/link/systemsetupfile.h"
#include "shared/model/statusfile.h"
#include "shared/model/zvclock.h"
#include "tests/panel/historyfixture.h"
#include "tests/panel/panelfolders.h"
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The two transport grids keep the widths of the layout file, 90 pixels a column unless the
// operator drags them, and show no scroll bar of their own: a title or a time wider than its
// column is cut there until the operator widens it, which is how the panel is meant to be set up.
const QStringList fixedColumnWidths = {QStringLiteral("QTableWidget#AdvStringGrid1"),
                                       QStringLiteral("QTableWidget#AdvStringGrid2")};

void writeStatus(const QString& dbdir, uint16_t id, uint8_t status) {
    QFile file(statusFilePath(dbdir));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    if (file.size() == 0)
        file.resize(65536LL * sizeof(zvstatus));
    zvstatus record{};
    record.id = id;
    record.written = 1;
    record.status = status;
    file.seek(static_cast<qint64>(id) * sizeof record);
    file.write(reinterpret_cast<const char*>(&record), sizeof record);
}

void saveShot(QWidget& window, const char* name) {
    QDir().mkpath(SCREENSHOT_FOLDER);
    EXPECT_TRUE(
        window.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + QString::fromLatin1(name)));
}

// A station "Zentrallabor Haus B 2.OG" on a plant with long station names and 8-digit transport
// numbers: one running transport, one arrived, one that ended in an error; device 12/129 is in
// alarm.
class PanelWindowsText : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { pinCheckFont(guiApplication()); }

    void SetUp() override {
        HistoryFixture h;
        h.add(0x0C81, 0x0D07, 0, 0x47110815).kind = 18;
        h.add(0x0D07, 0x0C81, transportFlagClosed | transportFlagArrivalMail, 0x47110816);
        h.add(0x0C81, 0x0E09, transportFlagClosed, 0x47110817).error = 65;
        ASSERT_TRUE(h.write(dir.dataDir() + "JobHist20.zvw"));
        dir.writeFile("Data/CAN-Data/" + sendFileName(zvclock::now(), 0), QByteArray());
        dir.writeFile("Public/Velmora/Zelva2x/Panel2X.ini",
                      ("[Program]\r\nDatafolder=" + dir.dataDir() +
                       "\r\nStatname=Zentrallabor Haus B 2.OG\r\nExtConfirm=1\r\n"
                       "[Destinations]\r\ndest0=0x00000C81\r\n"
                       "[Devices]\r\ndev0=0x0C810081\r\n")
                          .toUtf8());
        writeStatus(dir.dataDir(), 0x0C81, 0x81);
        ASSERT_TRUE(SystemSetupFile::edit(dir.dataDir(), [](IniDocument& setup) {
            const std::pair<int32_t, const char16_t*> stations[] = {
                {0x0C81, u"Zentrallabor Haus B 2.OG"},
                {0x0D07, u"Notaufnahme Ambulanz EG"},
                {0x0E09, u"Intensivstation Haus A 3.OG"},
            };
            uint16_t n = 1;
            for (const auto& [dest, name] : stations) {
                user u = setupfile::defaultuser(n++);
                u.dest = dest;
                u.name = name;
                u.valid = true;
                u.aktiv = true;
                setupfile::writeuser(setup, u);
            }
        }));
        usetestfolders(options, dir);
    }

    // The panel covers the whole desktop of the plant PC.
    void start(TMain& main, QSize desktop = {1600, 1000}) {
        main.setGeometry(QRect(QPoint(0, 0), desktop));
        main.show();
        for (int i = 0; i < 6; ++i)
            main.StartupTimer();
        ASSERT_TRUE(main.started());
        for (int i = 0; i < 100 && !main.scan()->dataready(); ++i)
            QTest::qWait(50);
        // The copy thread may make the copy after the first pass; wait for a pass that holds rows.
        for (int i = 0; i < 100 && main.scan()->ringcount(0) < 2; ++i) {
            main.scan()->releasedata();
            for (int j = 0; j < 100 && !main.scan()->dataready(); ++j)
                QTest::qWait(20);
        }
        main.RefreshTimer();
        main.Timer1Timer();
        QCoreApplication::processEvents();
    }

    TestDataDir dir;
    TOptions options;
};

TEST_F(PanelWindowsText, MainWindowFitsAllButTheFixedGridColumns) {
    TMain main(options);
    start(main);
    saveShot(main, "clip_panelmain.png");
    const auto clipped = clippedTextsExcept(main, fixedColumnWidths);
    EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
}

// A panel PC's screen of 1280 by 1024 leaves the alert 640 pixels for the device's messages.
TEST_F(PanelWindowsText, AlertOverTheMiddleOfASmallPanel) {
    TMain main(options);
    start(main, {1280, 1024});
    ASSERT_TRUE(main.alert()->isVisible());
    saveShot(*main.alert(), "clip_panelalert.png");
    const auto clipped = clippedTexts(*main.alert());
    EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
}

TEST_F(PanelWindowsText, OptionsDialog) {
    TMain main(options);
    start(main);
    TOptionsDialog dialog(options, &main);
    dialog.show();
    QCoreApplication::processEvents();
    saveShot(dialog, "clip_paneloptions.png");
    const auto clipped = clippedTexts(dialog);
    EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
}

TEST_F(PanelWindowsText, ReadingModuleWithALongBottle) {
    TDravikModul modul;
    modul.showbottle({"00004711", "Mischer 01 Halle B", "47110815", "DV-20261218-0815",
                      "A-20261218", "P-100234", "12", "3", "Zement grau CEM II/B-S 42,5 N",
                      "18.12.2026 10:31:52", "18.12.2026 23:59:58"});
    modul.addline(QStringLiteral("02 30 30 30 30 34 37 31 31 03"));
    modul.showmodule();
    QCoreApplication::processEvents();
    saveShot(modul, "clip_dravikmodul.png");
    const auto clipped = clippedTexts(modul);
    EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
}

} // namespace
