/*
 * Tests a message window that other code switches on and off through a flag. showmsg and hidemsg
 * change only the flag and the texts; the timer tick then brings the window in line with it. Most
 * tests call Timer1Timer themselves to step through this without waiting, and the last one lets
 * the real timer run. Line texts are stored by setline and reach the labels with the next showmsg.
 */
#include "shared/services/ui/zvmsg.h"
#include "tests/services/testlanguage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <memory>

namespace {

// QApplication keeps references to argc and argv, so these are static and outlive it. The platform
// plugin is chosen in the constructor, so the variable must be set before. Later calls return the
// same object, as Qt allows only one.
QApplication& application() {
    static int argc = 1;
    static char name[] = "fkts_tests";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

class ZVMsg : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Must come before the fixture is built, because its members are widgets and Qt needs an
        // application object first.
        application();
        loadNumberedTestLanguage();
    }

    void SetUp() override {
        mainForm.setGeometry(40, 30, 600, 400);
        mainForm.show();
    }

    QLabel* label(int line) const {
        return std::array{msg.Label1, msg.Label2, msg.Label3, msg.Label4, msg.Label5}[line];
    }

    QWidget mainForm;
    // Declared after mainForm, so it is destroyed first and its pointer to the main form stays
    // valid throughout.
    TZVMsg msg{&mainForm};
};

TEST_F(ZVMsg, startsHiddenWithATimerOfHalfASecond) {
    EXPECT_FALSE(msg.isactive());
    EXPECT_FALSE(msg.isVisible());
    EXPECT_TRUE(msg.Timer1->isActive());
    EXPECT_EQ(msg.Timer1->interval(), 500);
    EXPECT_FALSE(msg.isModal());
    EXPECT_EQ(msg.objectName(), QStringLiteral("ZVMsg"));
}

TEST_F(ZVMsg, emptyButtonTextShowsText11) {
    msg.showmsg(QStringLiteral("Zelva Filter"), QString());
    EXPECT_EQ(msg.Button1->text(), QStringLiteral("T11"));
    EXPECT_EQ(msg.windowTitle(), QStringLiteral("Zelva Filter"));
    msg.showmsg(QStringLiteral("Export"), QStringLiteral("Abort"));
    EXPECT_EQ(msg.Button1->text(), QStringLiteral("Abort"));
}

TEST_F(ZVMsg, linesReachTheLabelsWithShowmsgCentred) {
    msg.setline(0, QStringLiteral("first line"));
    msg.setlinetext(1, 282);
    msg.setline(2, QStringLiteral("a rather longer third line of text"));
    // Text number 0 is expected to leave the line empty.
    msg.setlinetext(3, 0);
    msg.showmsg(QStringLiteral("c"), QString());
    const char* expected[] = {"first line", "T282", "a rather longer third line of text", "", ""};
    for (int line = 0; line < TZVMsg::lineCount; ++line) {
        EXPECT_EQ(label(line)->text(), QLatin1String(expected[line])) << line;
        // The halves are rounded down separately: a window 301 wide and a label 100 wide give 150
        // - 50 = 100.
        EXPECT_EQ(label(line)->x(), msg.width() / 2 - label(line)->width() / 2) << line;
    }
    // A stored line must not change the label on display; it waits for the next showmsg.
    msg.setline(0, QStringLiteral("later"));
    EXPECT_EQ(msg.Label1->text(), QStringLiteral("first line"));
    msg.showmsg(QStringLiteral("c"), QString());
    EXPECT_EQ(msg.Label1->text(), QStringLiteral("later"));
}

TEST_F(ZVMsg, linesOutsideZeroToFourChangeNothing) {
    for (int line = 0; line < TZVMsg::lineCount; ++line)
        msg.setline(line, QStringLiteral("L%1").arg(line));
    // Each line holds a different text by now, so a write that landed on a wrong line would show.
    msg.setline(5, QStringLiteral("five"));
    msg.setline(-1, QStringLiteral("minus one"));
    msg.setlinetext(5, 282);
    msg.setlinetext(-1, 282);
    msg.showmsg(QStringLiteral("c"), QString());
    for (int line = 0; line < TZVMsg::lineCount; ++line)
        EXPECT_EQ(label(line)->text(), QStringLiteral("L%1").arg(line));
}

TEST_F(ZVMsg, theWindowFollowsTheFlagAtTheTick) {
    msg.showmsg(QStringLiteral("c"), QString());
    EXPECT_TRUE(msg.isactive());
    EXPECT_FALSE(msg.isVisible());
    msg.Timer1Timer();
    EXPECT_TRUE(msg.isVisible());
    // A second tick with the flag unchanged must leave the window open.
    msg.Timer1Timer();
    EXPECT_TRUE(msg.isVisible());
    msg.hidemsg();
    EXPECT_FALSE(msg.isactive());
    EXPECT_TRUE(msg.isVisible());
    msg.Timer1Timer();
    EXPECT_FALSE(msg.isVisible());
}

TEST_F(ZVMsg, showThenHideWithinOneTickNeverShows) {
    msg.showmsg(QStringLiteral("c"), QString());
    msg.hidemsg();
    // The tick sees only the latest state of the flag, so a message withdrawn in time does not
    // flash up.
    msg.Timer1Timer();
    EXPECT_FALSE(msg.isVisible());
    EXPECT_FALSE(msg.isactive());
}

TEST_F(ZVMsg, theButtonClearsTheFlagBeforeTheWindowCloses) {
    msg.showmsg(QStringLiteral("c"), QString());
    msg.Timer1Timer();
    // click() runs the handler before it returns, so the flag is already down while the window
    // waits for the tick.
    msg.Button1->click();
    EXPECT_FALSE(msg.isactive());
    EXPECT_TRUE(msg.isVisible());
    msg.Timer1Timer();
    EXPECT_FALSE(msg.isVisible());
}

TEST_F(ZVMsg, closingTheWindowCountsAsTheButton) {
    msg.showmsg(QStringLiteral("c"), QString());
    msg.Timer1Timer();
    msg.close();
    EXPECT_FALSE(msg.isactive());
    msg.Timer1Timer();
    EXPECT_FALSE(msg.isVisible());
}

TEST_F(ZVMsg, isCentredOnTheMainFormAndFixedInSize) {
    msg.showmsg(QStringLiteral("c"), QString());
    msg.Timer1Timer();
    const QPoint offset = msg.frameGeometry().center() - mainForm.frameGeometry().center();
    // Halving odd sizes can shift the centre by a pixel on each axis, hence the tolerance of 2.
    EXPECT_LE(offset.manhattanLength(), 2);
    EXPECT_EQ(msg.minimumSize(), msg.maximumSize());
}

TEST_F(ZVMsg, theRunningTimerShowsTheWindow) {
    msg.showmsg(QStringLiteral("c"), QString());
    // Bounded wait for the window's own timer; the guard only keeps a broken timer from hanging
    // the run.
    QEventLoop loop;
    // quit lets the current timeout finish before exec returns, so the window's own handler has
    // run by the check.
    QObject::connect(msg.Timer1, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(5000);
    loop.exec();
    EXPECT_TRUE(msg.isVisible());
}

} // namespace
