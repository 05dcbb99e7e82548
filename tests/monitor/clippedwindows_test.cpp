#include "apps/monitor/ui/msgeditor.h"
#include "apps/monitor/ui/sendmsgwindow.h"
#include "apps/monitor/ui/sondemain.h"
#include "platform/presencelock.h"
#include "tests/monitor/monitorgui.h"
#include "tests/monitor/monitorlogfiles.h"
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using logtest::hour;

// The row buttons of the sender's grid sit in their cells also while their rows are scrolled out
// of view, where no room is left to them at all; only what is on screen can be cut.
QList<ClippedText> onScreen(const QList<ClippedText>& clipped) {
    QList<ClippedText> shown;
    for (const ClippedText& c : clipped)
        if (c.room > 0)
            shown.append(c);
    return shown;
}
using monitortest::tg;
using monitortest::waitFor;

// The monitor on an online PC with the shipped decoding table, whose log holds an hour of the
// plant's telegrams of zones 1 and 12, with data bytes, from 14:00:01 on, one every 59 seconds.
class MonitorWindowsText : public logtest::LogTest {
  protected:
    static void SetUpTestSuite() { pinCheckFont(guiApplication()); }

    void SetUp() override {
        LogTest::SetUp();
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(frontEnd.hold(dir.localDir(), QStringLiteral("ZV20FrontEnd")));
        // The shipped decoding table, as the main program copies it into the local folder.
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVA_PROGRAM_FOLDER "/MSGTable.zvw"),
                                dir.localDir() + QStringLiteral("MSGTable.zvw")));
        const uint8_t commands[] = {150, 151, 152, 16, 29, 5, 165, 8, 10, 20};
        std::vector<canmsg20> telegrams;
        for (int i = 0; i < 60; ++i)
            telegrams.push_back(tg(i % 2 ? 1 : 12, commands[i % std::size(commands)],
                                   {0xFF, 0x81, 0x47, 0x11, 0x08, 0x15}, 129, 254));
        monitortest::writeHour(dir, hour(14), telegrams, 1, 59);
        monitortest::writeSettings(dir, true);
        main = std::make_unique<TMain>(SondeOptions{{}, steadyMonitorClock()});
        main->setNoticeShower([](const QString&) {});
        main->show();
        main->activateWindow();
        ASSERT_TRUE(waitFor([this] { return main->activated(); }));
    }

    void TearDown() override {
        main.reset();
        QLocale::setDefault(QLocale::system());
        LogTest::TearDown();
    }

    static void expectWhole(QWidget& window, const char* shot) {
        QCoreApplication::processEvents();
        QDir().mkpath(SCREENSHOT_FOLDER);
        EXPECT_TRUE(
            window.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + QString::fromLatin1(shot)));
        const auto clipped = onScreen(clippedTexts(window));
        EXPECT_TRUE(clipped.isEmpty()) << shot << "\n" << describeAll(clipped).toStdString();
    }

    PresenceLock frontEnd;
    std::unique_ptr<TMain> main;
};

TEST_F(MonitorWindowsText, MainWindow) { expectWhole(*main, "clip_sondemain.png"); }

TEST_F(MonitorWindowsText, MessageEditor) {
    main->msgEd().show();
    ASSERT_TRUE(waitFor([this] { return main->msgEd().grid().rowCount() == 1024; }));
    expectWhole(main->msgEd(), "clip_msgeditor.png");
}

TEST_F(MonitorWindowsText, TelegramSender) {
    main->sendMsg().show();
    ASSERT_TRUE(waitFor([this] { return main->sendMsg().loaded(); }));
    expectWhole(main->sendMsg(), "clip_sendmsg.png");
}

} // namespace
