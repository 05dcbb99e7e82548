/*
 * Drives the whole panel window against a temporary data folder. Each test writes its files first,
 * then starts the window by calling its timer methods directly instead of waiting for them. A scan
 * object delivers passes over the transport history, and the test polls until a pass is ready, has
 * the grids refreshed and then reads cells, pixels and files on disk. The options object is shared
 * by the window and its dialog, so it must know the test folders before the window reads it.
 */
#include "apps/panel/ui/alertwindow.h"
#include "apps/panel/ui/optionsdialog.h"
#include "apps/panel/ui/panelmain.h"
#include "apps/panel/zvpanelscan.h"
#include "shared/link/sendfilename.h"
#include "shared/model/statusfile.h"
#include "shared/model/zvclock.h"
#include "tests/panel/historyfixture.h"
#include "tests/panel/panelfolders.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"
#include "tests/support/transportrecords.h"

#include <QDir>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The status file is an array indexed by station id, so 0x0105 is record 261. ReadWrite without
// truncation keeps the records of other stations when one is rewritten.
void writeStatus(const QString& dbdir, uint16_t id, uint8_t status) {
    QFile file(statusFilePath(dbdir));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A new file gets room for all 65536 possible ids at once, so a seek to any uint16_t id stays
    // inside it.
    if (file.size() == 0)
        file.resize(65536LL * sizeof(zvstatus));
    // Zeroing the rest matters: a leftover poll count could raise bit 7 even with a status of 0.
    zvstatus record{};
    record.id = id;
    record.written = 1;
    record.status = status;
    file.seek(static_cast<qint64>(id) * sizeof record);
    file.write(reinterpret_cast<const char*>(&record), sizeof record);
}

// The name and value columns hidden in both grids, so that the window shows the status columns.
QString hiddenColumns() {
    // Builds ini text such as "show3=0" under one section for each grid; the caller appends it to
    // the options file.
    QString text;
    for (const char* section : {"[Columns0]\r\n", "[Columns1]\r\n"}) {
        text += section;
        for (int c : {3, 5, 7, 9, 10, 11, 12, 13})
            text += QStringLiteral("show%1=0\r\n").arg(c);
    }
    return text;
}

// The one own station is 0x105, so the running record 1 and the failed record 3 land in grid 0 as
// sent transports, while record 2 was sent to it. The files must exist before the startup steps
// read them.
TEST(PanelWindow, StartsShowsRowsSendsAndAlerts) {
    guiApplication();
    TestDataDir dir;
    HistoryFixture h;
    h.add(0x105, 0x207, 0).kind = 18;
    h.add(0x207, 0x105, transportFlagClosed | transportFlagArrivalMail);
    h.add(0x105, 0x309, transportFlagClosed, 0).error = 65;
    ASSERT_TRUE(h.write(dir.dataDir() + "JobHist20.zvw"));
    dir.writeFile("Data/CAN-Data/" + sendFileName(zvclock::now(), 0), QByteArray());
    // The device entry carries station 0x0105 in its upper half and the selected status bits 0x81
    // in its low byte, which is what the alert part below relies on.
    dir.writeFile("Public/Velmora/Zelva2x/Panel2X.ini",
                  ("[Program]\r\nDatafolder=" + dir.dataDir() +
                   "\r\nStatname=Lab 3\r\nExtConfirm=1\r\n[Destinations]\r\ndest0=0x00000105\r\n"
                   "[Devices]\r\ndev0=0x01050081\r\n" +
                   hiddenColumns())
                      .toUtf8());
    ASSERT_TRUE(QFile::exists(dir.localDir() + "Panel2X.ini")) << dir.localDir().toStdString();
    writeStatus(dir.dataDir(), 0x0105, 0);

    TOptions options;
    usetestfolders(options, dir);
    TMain main(options);
    main.setGeometry(0, 0, 1600, 900);
    main.show();
    // Startup advances one step for each timer call; six calls are enough for started() to hold.
    for (int i = 0; i < 6; ++i)
        main.StartupTimer();
    ASSERT_TRUE(main.started());
    ASSERT_TRUE(main.scan());
    for (int i = 0; i < 100 && !main.scan()->dataready(); ++i)
        QTest::qWait(50);
    // The copy thread may make the copy after the first pass; wait for a pass that holds rows.
    for (int i = 0; i < 100 && main.scan()->ringcount(0) < 2; ++i) {
        // The scan keeps its rows until they are released, so without this call no further pass
        // would come and the inner wait would run out.
        main.scan()->releasedata();
        for (int j = 0; j < 100 && !main.scan()->dataready(); ++j)
            QTest::qWait(20);
    }
    main.RefreshTimer();
    QTableWidget& send = *main.grid(0);
    // Position 0 of the ring is shown in the last row and later positions go upwards, so the
    // running transport is at the bottom and the one with error 65 directly above it.
    const int bottom = send.rowCount() - 1;
    EXPECT_TRUE(send.isRowHidden(0)) << "row 0 stands for the header row";
    ASSERT_TRUE(send.item(bottom, 1));
    EXPECT_EQ(send.item(bottom, 1)->text(),
              QString("%1").arg(h.records[1].tan, 8, 16, QChar('0')).toUpper())
        << "the running transport stands at the bottom";
    EXPECT_EQ(send.item(bottom - 1, 17)->text(), "!A!");
    EXPECT_TRUE(main.autofollow(0));
    EXPECT_TRUE(main.grid(0)->horizontalHeaderItem(0)->text().size() > 0)
        << "headers come from the language table";
    EXPECT_EQ(send.columnWidth(3), 0) << "hidden by the options";
    // Each cell has its own gradient: a running transport's goes from cyan to light grey.
    const QImage cells = send.viewport()->grab().toImage();
    // Sampling just inside both edges of three separate columns tells a gradient for each cell
    // from one drawn across the row: with the latter, column 0 would still be dark at its right
    // edge.
    for (int c : {0, 1, 14}) {
        const QRect cell = send.visualRect(send.model()->index(bottom, c));
        const QColor left = cells.pixelColor(cell.left() + 1, cell.top() + 2);
        const QColor right = cells.pixelColor(cell.right() - 1, cell.top() + 2);
        EXPECT_LT(left.red(), 40) << "column " << c;
        EXPECT_GT(right.red(), 200) << "column " << c;
    }

    QDir().mkpath(SCREENSHOT_FOLDER);
    main.grab().save(SCREENSHOT_FOLDER "/panelmain.png");
    {
        // The inner scope destroys the dialog before the test goes on. The first own station
        // appears in hex without a prefix.
        TOptionsDialog dialog(options, &main);
        dialog.show();
        EXPECT_EQ(dialog.AdvStringGrid1->item(0, 0)->text(), "105");
        dialog.grab().save(SCREENSHOT_FOLDER "/options.png");
    }

    // Confirm the running transport with its box.
    main.rowcommand(0, bottom, 24);
    // The send file was created empty, so 32 bytes mean exactly one telegram, and its byte 7 holds
    // the command, 155 for a confirmation.
    const QByteArray sent =
        fileContent(QDir(dir.dataDir() + "CAN-Data").entryInfoList(QDir::Files).first().filePath());
    ASSERT_EQ(sent.size(), 32);
    EXPECT_EQ(static_cast<uint8_t>(sent[7]), 155);
    EXPECT_TRUE(main.rowcopy(0, bottom).flags & transportFlagConfirmed);

    // The alert: bit 7 selected and set, then cleared.
    writeStatus(dir.dataDir(), 0x0105, 0x80);
    main.checkstationalerts();
    EXPECT_TRUE(main.alert()->isVisible());
    main.alert()->grab().save(SCREENSHOT_FOLDER "/alert.png");
    writeStatus(dir.dataDir(), 0x0105, 0);
    main.checkstationalerts();
    EXPECT_FALSE(main.alert()->isVisible());

    // Shift+F11 answered No first: nothing; Yes then No: mask 32 reaches the next pass.
    QStringList asked;
    // The answer depends on how many questions were asked so far. The list is not cleared between
    // the two handlers, so the second one sees its first question as number 2 and answers Yes,
    // then No from number 3 on.
    main.setQuestion([&](const QString& q) {
        asked << q;
        return asked.size() != 1;
    });
    main.massconfirm();
    EXPECT_EQ(asked.size(), 1);
    main.setQuestion([&](const QString& q) {
        asked << q;
        return asked.size() == 2;
    });
    main.massconfirm();
    // The mask is carried out by a pass, and the next pass starts after the held rows are given
    // back.
    main.scan()->releasedata();
    for (int i = 0; i < 200 && main.lastnotice() != "Shift+F11 Done!"; ++i)
        QTest::qWait(20);
    EXPECT_EQ(main.lastnotice(), "Shift+F11 Done!");
    EXPECT_TRUE(transportOnFile(dir.dataDir() + "JobHist20.zvw", 108).flags &
                transportFlagConfirmed);
    EXPECT_TRUE(transportOnFile(dir.dataDir() + "JobHist20.zvw", 216).flags &
                transportFlagConfirmed)
        << "mask 32 confirms arrived transports too";
    main.close();
    EXPECT_TRUE(QFile::exists(dir.localDir() + "ZV20StationPanel.ini"));
}

// The dialog is opened twice, first with an unchanged folder and then with a new one, so the empty
// notice after the first proves that pressing OK alone does not ask for a restart.
TEST(PanelWindow, OptionsAskForARestartOnlyWhenTheDataFolderChanged) {
    guiApplication();
    TestDataDir dir;
    dir.writeFile("Public/Velmora/Zelva2x/Panel2X.ini",
                  ("[Program]\r\nDatafolder=" + dir.dataDir() + "\r\n").toUtf8());
    TOptions options;
    usetestfolders(options, dir);
    TMain main(options);
    main.show();
    main.StartupTimer(); // step 0 reads the options
    ASSERT_EQ(options.getoptions().dirs.dbdir, dir.dataDir());
    // F12 with the dialog answered by OK on the given folder.
    const auto pressF12 = [&](const QString& folder) {
        // The timer is queued before showoptions() is entered, so it fires once the open dialog
        // processes events. The dialog can then be found as a child of the window and answered
        // from inside.
        QTimer::singleShot(0, &main, [&main, folder] {
            auto* dialog = main.findChild<TOptionsDialog*>();
            ASSERT_TRUE(dialog);
            dialog->ButtonedEdit1->setText(folder);
            dialog->Button1Click();
        });
        main.showoptions();
    };
    pressF12(dir.dataDir());
    EXPECT_EQ(main.lastnotice(), "") << "same folder: no restart";
    const QString other = dir.localDir() + "Elsewhere/";
    ASSERT_TRUE(QDir().mkpath(other));
    pressF12(other);
    EXPECT_EQ(main.lastnotice(), "Please restart This Application!");
    PanelOptions saved;
    // Reading the ini file afresh shows that the new folder was saved to disk and not merely kept
    // in the options object.
    readPanelOptions(panelOptionsPath(dir.localDir()), saved);
    EXPECT_EQ(saved.dirs.dbdir, other);
}

} // namespace
