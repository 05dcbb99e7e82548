/*
 * Checks the gateway's alert window: its texts, its place, that it does not block, and the ways it
 * closes and comes back. The tests drive it through showalert() and find its labels and button by
 * object name.
 */
#include "apps/gateway/ui/alert.h"
#include "shared/services/language.h"
#include "tests/support/guiapplication.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class AlertWindow : public ::testing::Test {
  protected:
    // Runs before the fixture object is made. The application has to exist by then, because the
    // alert member is a widget.
    static void SetUpTestSuite() { guiApplication(); }

    void SetUp() override {
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
        ASSERT_TRUE(language.isloaded());
    }

    QString label(const char* name) const {
        return alert.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    TLanguage& language = TLanguage::instance();
    TAlert alert{TLanguage::instance()};
};

// The window was made before the language was loaded: each show takes the texts anew.
TEST_F(AlertWindow, ShowsTheLanguageTextsAtItsPlaceWithoutBlocking) {
    // A modal window would hold up the gateway's other windows, hence the check below.
    alert.showalert(true);
    EXPECT_TRUE(alert.isVisible());
    EXPECT_FALSE(alert.isModal());
    EXPECT_EQ(alert.pos(), TAlert::position);
    EXPECT_EQ(alert.windowTitle(), language.gettext(62));
    EXPECT_EQ(label("Label1"), language.gettext(60));
    EXPECT_EQ(label("Label2"), language.gettext(61));

    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    EXPECT_TRUE(alert.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/alert.png")));
}

TEST_F(AlertWindow, ClosedByTheWatchdogOrByItsButton) {
    alert.showalert(true);
    alert.showalert(false);
    EXPECT_FALSE(alert.isVisible());

    alert.showalert(true);
    // click() runs the button's handler before it returns, so the result can be checked at once.
    alert.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    EXPECT_FALSE(alert.isVisible());
    // The next pass of a dead line brings it back.
    alert.showalert(true);
    EXPECT_TRUE(alert.isVisible());
}

} // namespace
