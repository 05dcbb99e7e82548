/*
 * Shows each window in a state with long texts or extra content, saves a picture of it and fails
 * if a text is cut. The fixture fixes the font and loads the shipped texts, each test brings its
 * window into the state to check, and expectWhole does the rest.
 */
#include "apps/main/morvekcounter.h"
#include "apps/main/ui/about.h"
#include "apps/main/ui/frontend.h"
#include "apps/main/ui/morvekcounterwindow.h"
#include "apps/main/ui/zv20main.h"
#include "shared/model/zvdatetime.h"
#include "shared/services/language.h"
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Every window of the main program at its default size with the shipped English texts: no text
// may be cut.
class MainWindowsText : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { pinCheckFont(guiApplication()); }

    void SetUp() override {
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
        ASSERT_TRUE(language.isloaded());
    }

    static void expectWhole(QWidget& window, const char* shot) {
        // The window is shown and its events are handled before anything is measured, because the
        // layout gets its final sizes then.
        window.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER)));
        // Saved ahead of the check, so that a picture is there to look at when a text turns out to
        // be cut.
        EXPECT_TRUE(
            window.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + QString::fromLatin1(shot)));
        const auto clipped = clippedTexts(window);
        EXPECT_TRUE(clipped.isEmpty()) << shot << "\n" << describeAll(clipped).toStdString();
    }

    TestDataDir data;
    TLanguage language;
};

TEST_F(MainWindowsText, SplashWithALongStartUpStatus) {
    TMain splash;
    splash.setHeadline(language.gettext(1));
    splash.setStatus(QStringLiteral("Copy history: Zentrallabor Haus B 2.OG 100.00 %"));
    expectWhole(splash, "clip_splash.png");
}

TEST_F(MainWindowsText, FrontEndBarWithTheWriteAlarm) {
    TFrontEnd bar(language, [](FrontEndCommand) {});
    // False brings up the write alarm, which adds to what the bar has to fit.
    bar.showDataFolderWritable(false);
    expectWhole(bar, "clip_frontend.png");
}

TEST_F(MainWindowsText, AboutWindow) {
    TAbout about(language);
    expectWhole(about, "clip_about.png");
}

TEST_F(MainWindowsText, CounterWindowWithLargeCountsAndResets) {
    const ZvDateTime start = *encodeDateTime({2026, 12, 18, 23, 59, 58, 0});
    TMorvekCounter counter{language, true, [start] { return start; }};
    counter.LoadCounters(data.dataDir());
    MorvekCounterWindow window{counter, language};
    // 65535 is the largest 16-bit count and so the widest number. The reset clears what was set,
    // so the counts are set again for the window to show both a reset time and five-digit numbers.
    for (int index : {1, 17, 64, 127}) {
        counter.SetCounter(index, 65535, 65535);
        counter.ResetCounter(index, start);
        counter.SetCounter(index, 65535, 65535);
    }
    counter.LogCounterState(1, start);
    expectWhole(window, "clip_morvekcounter.png");
}

} // namespace
