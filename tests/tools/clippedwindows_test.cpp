/*
 * Steps the clean-up, handset and relaunch windows through their states and expects no clipped
 * text in the states it checks. The fixture pins the font once for the suite and loads the
 * language texts before each test, since text widths depend on both. Each test builds its window
 * on real logic objects and moves that logic on by hand. The pictures saved along the way are for
 * looking at and are not compared with anything.
 */
#include "apps/tools/filemanager/cleanupsequence.h"
#include "apps/tools/filemanager/cleanupworker.h"
#include "apps/tools/filemanager/logcleanup.h"
#include "apps/tools/filemanager/ui/filemanagermain.h"
#include "apps/tools/programmer/handset.h"
#include "apps/tools/programmer/handsetini.h"
#include "apps/tools/programmer/ui/programmermain.h"
#include "apps/tools/relaunch/relaunchcountdown.h"
#include "apps/tools/relaunch/ui/relaunchmain.h"
#include "shared/link/progdisplayfile.h"
#include "shared/link/zvfe.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"
#include "tests/tools/eventwait.h"
#include "tests/tools/logfiles.h"
#include "tests/tools/sendfiles.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using namespace std::chrono_literals;
using namespace logcleanup;

// mkpath also succeeds when the folder is already there, so any test can be the first to save. A
// failed save marks the test as failed but lets it go on.
void saveShot(QWidget& window, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    EXPECT_TRUE(window.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name));
}

// The failure is not fatal, so one run reports the clipped texts of every state it reaches.
void expectNoneClipped(const QWidget& window, const QString& where) {
    const QList<ClippedText> clipped = clippedTexts(window);
    EXPECT_TRUE(clipped.isEmpty()) << where.toStdString() << ":\n"
                                   << describeAll(clipped).toStdString();
}

class ClippedToolWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { pinCheckFont(guiApplication()); }

    void SetUp() override {
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
        ASSERT_TRUE(language.isloaded());
    }

    TestDataDir dir;
    // This is the instance the whole program shares, so SetUp loads the texts again for each test
    // and does not rely on what an earlier one left.
    TLanguage& language = TLanguage::instance();
};

// Every state of the clean-up run, with a message log old enough to be cleared and a disk that
// is nearly full, so that each status line and each examined file is shown once.
TEST_F(ClippedToolWindows, CleanUpWindowThroughItsWholeRun) {
    logfiles::make(dir, u"ZV20CAN2022010100.CAN"_s, 400);
    logfiles::make(dir, u"ZV20CAN2023050100.CAN"_s, 10);
    CleanupEnvironment env = CleanupEnvironment::system();
    // Fixed answers for time and disk keep the run the same on any day and any machine.
    env.clock = [] { return logfiles::now; };
    env.disk = [](const QString&) { return DiskSpace{1000, 100}; };
    LogCleanup cleanup(dir.dataDir(), env);
    CleanupWorker worker(cleanup);
    CleanupSequence sequence(worker, language);
    TFileManagerMain window(sequence, language, [&] { worker.stop(); });
    window.show();
    // The check comes before the tick, so the window is also seen as it looks before the first
    // step. The loop ends when the run closes the window.
    for (int tick = 0; window.isVisible(); ++tick) {
        expectNoneClipped(window, u"clean-up tick %1"_s.arg(tick));
        saveShot(window, u"clip_filemanager_%1.png"_s.arg(tick));
        sequence.tick();
        ASSERT_TRUE(waitUntil([&] { return !worker.busy(); }, 10s));
        // Stops a run that never closes its window: the assertion fails in the pass with tick 20.
        ASSERT_LT(tick, 20);
    }
}

TEST_F(ClippedToolWindows, HandsetWithAFullDisplay) {
    const QString iniPath = handsetini::path(dir.localDir());
    TFormIni::setfilename(iniPath);
    sendfiles::make(dir);
    TZVFE link;
    link.init(dir.dataDir(), LinkMode::Viewer);
    progdisplay image{};
    image.zone = 254;
    // Full rows are the hard case for clipping: three of these use all 16 columns, the second uses
    // 15.
    const char16_t* rows[] = {u"Zentrallabor 2OG", u">Ziel: 12345678", u"Z128 S119 100.0%",
                              u"ESC=Zur\u00fcck  OK=\u2192"};
    // The column limit is tested before the character, so a row of 16 is copied whole and its
    // terminator stays out of the image.
    for (int row = 0; row < progdisplayRows; ++row)
        for (int column = 0; column < progdisplayColumns && rows[row][column] != 0; ++column)
            image.chars[progdisplayIndex(row, column)] = rows[row][column];
    ProgDisplayFile display(dir.dataDir());
    ASSERT_EQ(display.resetprogfile(), ZvResult::Done);
    ASSERT_EQ(display.writeprog(image), ZvResult::Done);
    HandsetLinks links;
    links.readprog = [&](progdisplay& shown) { return link.readprog(shown); };
    links.sendcan = [&](canmsg20& m) { return link.sendcan(m, true, SendFailure::Drop); };
    links.frontendrunning = [] { return true; };
    properties settings{};
    Handset handset(settings, links);
    TProgrammerMain window(handset, false, iniPath, language);
    window.show();
    handset.start(254);
    // Nothing here runs the event loop, so the image just written is fetched by an explicit
    // refresh.
    handset.refresh();
    expectNoneClipped(window, u"handset"_s);
    saveShot(window, u"clip_programmer.png"_s);
    window.hide();
}

TEST_F(ClippedToolWindows, RelaunchCountdownFromItsFirstToItsLastLine) {
    RelaunchCountdown countdown{u"/opt/zelva/"_s,
                                [](const QString&, const QString&) { return true; }};
    TRelaunchMain window{countdown};
    window.show();
    // Each line is checked before the next step, so startCount lines are seen, beginning with the
    // one shown before any step.
    for (int step = 0; step < RelaunchCountdown::startCount; ++step) {
        expectNoneClipped(window, u"relaunch step %1"_s.arg(step));
        countdown.step();
    }
    saveShot(window, u"clip_relaunch.png"_s);
    window.hide();
}

} // namespace
