/*
 * Runs the bottle reader window against a pseudo terminal that takes the reader's place. An ini
 * file maps COM4 to the terminal's path. The test fires the poll by hand, checks the six request
 * bytes that arrive and answers with a frame built in dravikframes. The answer is handled in the
 * event loop, so the window's reaction is awaited with processUntil. The same exchange is started
 * once from the window alone and once through the panel's main window.
 */
#include "apps/panel/paneloptions.h"
#include "apps/panel/ui/dravikmodul.h"
#include "apps/panel/ui/dravikplayer.h"
#include "apps/panel/ui/panelmain.h"
#include "shared/plant/exchangefiles.h"
#include "tests/panel/dravikframes.h"
#include "tests/panel/panelfolders.h"
#include "tests/support/guiapplication.h"
#include "tests/support/ptypair.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Handles events until done() holds or five seconds have passed. The condition is asked once more
// at the end, so one met in the last round still counts; done() must therefore bear being called
// repeatedly.
bool processUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The key COM4 has to match the port number 4 that the tests put into the options.
void writeComPort(const TestDataDir& dir, const PtyPair& pty) {
    dir.writeFile(QStringLiteral("Public/Velmora/Zelva2x/ZV2X.ini"),
                  "[ComPorts]\r\nCOM4=" + pty.path() + "\r\n");
}

TEST(DravikModulWindow, ShowsABottleTheReaderReadAndHidesOnNoRead) {
    guiApplication();
    TestDataDir dir;
    PtyPair pty;
    writeComPort(dir, pty);
    exchangefiles::BottleRecord record;
    record.mixerId = QStringLiteral("Mischer 3");
    record.sampledAt = QStringLiteral("18.12.2026 03:41:12");
    record.values = {"C-2291", "DVK-88014", "A-552",         "P-1107",
                     "3",      "B",         "Haftprimer 40", "17.12.2026 22:05:00"};
    QString error;
    // Stored under 0x01A3, the number the label frame carries later; the record has to be there
    // before that frame is sent.
    ASSERT_TRUE(exchangefiles::writeBottle(exchangefiles::bottleListPath(dir.dataDir()), 0x01A3,
                                           record, &error));
    PanelOptions options;
    options.dirs.localdir = dir.localDir();
    options.dirs.dbdir = dir.dataDir();
    options.dirs.progdir = dir.root();
    options.modulport = 4;

    TDravikModul modul;
    EXPECT_EQ(modul.windowTitle(), "Dravik Lesemodul");
    EXPECT_EQ(modul.LabeledEdit[0]->text(), "0000");
    modul.startmodul(options);
    EXPECT_TRUE(modul.timer().isActive());
    EXPECT_FALSE(modul.isVisible()) << "hidden until the reader reads a label";

    // Calling the handler directly spares the test the wait for the timer interval.
    modul.poll().Timer1Timer();
    ASSERT_EQ(pty.receive(6), dravikframes::request());
    ASSERT_TRUE(pty.send(dravikframes::label(0x01A3, 32)));
    ASSERT_TRUE(processUntil([&] { return modul.isVisible(); }));
    // The bottle number as four hex digits, the mixer, the eight values in their stored order and
    // the sampling time: 1 + 1 + 8 + 1 = 11 entries. The loop below runs to fieldCount, so a new
    // field needs an entry here.
    const QStringList expected = {"01A3",
                                  "Mischer 3",
                                  "C-2291",
                                  "DVK-88014",
                                  "A-552",
                                  "P-1107",
                                  "3",
                                  "B",
                                  "Haftprimer 40",
                                  "17.12.2026 22:05:00",
                                  "18.12.2026 03:41:12"};
    for (int i = 0; i < dravik::fieldCount; ++i)
        EXPECT_EQ(modul.LabeledEdit[i]->text(), expected[i]) << i;
    EXPECT_EQ(modul.timer().interval(), 3000ms);
    // The log shows the frame byte by byte in hex, with the number's low byte first: 0x01A3
    // appears as A3 01.
    EXPECT_TRUE(modul.Memo1->toPlainText().startsWith("00 0B 0D A3 01 "));

    // Saving an image does not create its folder.
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    EXPECT_TRUE(modul.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/dravikmodul.png")));

    modul.poll().Timer1Timer();
    ASSERT_EQ(pty.receive(6), dravikframes::request());
    ASSERT_TRUE(pty.send(dravikframes::noRead()));
    ASSERT_TRUE(processUntil([&] { return !modul.isVisible(); }));
    EXPECT_TRUE(modul.Memo1->toPlainText().endsWith("noread!"));

    modul.close();
    // No events are handled after close(), so the timer and the port must be shut down within the
    // call itself.
    EXPECT_FALSE(modul.timer().isActive());
    EXPECT_EQ(modul.comm().Connected(), 0);
}

TEST(DravikModulWindow, PlayerFallsBackWhenThereIsNoSoundFile) {
    guiApplication();
    TestDataDir dir;
    DravikPlayer player;
    EXPECT_FALSE(player.play(dir.root() + QStringLiteral("sound.wav")));
    // The path exists, so a mere test for existence would not be enough.
    EXPECT_FALSE(player.play(dir.root())) << "a folder is no sound";
}

// The panel creates the module with its other windows and starts it in its fourth start-up step
// when the options name a port; closing the panel closes the port.
TEST(DravikModulWindow, PanelStartsTheModuleWhenItsOptionsNameAPort) {
    guiApplication();
    // Port 0 stands for no reader. Each round gets its own folder and terminal, so nothing carries
    // over from the other.
    for (const int port : {0, 4}) {
        SCOPED_TRACE(port);
        TestDataDir dir;
        PtyPair pty;
        writeComPort(dir, pty);
        dir.writeFile(QStringLiteral("Public/Velmora/Zelva2x/Panel2X.ini"),
                      ("[Program]\r\nDatafolder=" + dir.dataDir() +
                       "\r\n[modul0]\r\nCom=" + QString::number(port) + "\r\n")
                          .toUtf8());
        TOptions options;
        usetestfolders(options, dir);
        TMain main(options);
        main.setGeometry(0, 0, 1280, 800);
        main.show();
        // The window exists for port 0 too; only its start depends on the port.
        ASSERT_TRUE(main.dravikmodul());
        for (int i = 0; i < 4; ++i)
            main.StartupTimer();
        EXPECT_FALSE(main.dravikmodul()->timer().isActive()) << "nothing before step 4";
        // The fifth call is the one that starts the module, after four that must leave its timer
        // idle.
        main.StartupTimer();
        EXPECT_EQ(main.dravikmodul()->timer().isActive(), port != 0);
        if (port == 0)
            continue;
        main.dravikmodul()->poll().Timer1Timer();
        ASSERT_EQ(pty.receive(6), dravikframes::request());
        EXPECT_EQ(main.dravikmodul()->comm().Connected(), 1);
        main.close();
        // A closed main window is still a live object here, so its module can still be asked.
        EXPECT_EQ(main.dravikmodul()->comm().Connected(), 0);
        EXPECT_FALSE(main.dravikmodul()->timer().isActive());
    }
}

} // namespace
