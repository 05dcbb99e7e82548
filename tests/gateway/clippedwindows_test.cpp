/*
 * Draws the alert with the language texts loaded, saves a picture of it and fails when
 * clippedTexts reports a text that does not fit. The font is pinned once for the suite, because
 * text widths depend on it.
 */
#include "apps/gateway/ui/alert.h"
#include "shared/services/language.h"
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// The gateway's alert at its default size with the shipped English texts. The main window
// "Bivex" is a plate without any text.
class GatewayWindowsText : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { pinCheckFont(guiApplication()); }

    void SetUp() override {
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
        ASSERT_TRUE(language.isloaded());
    }

    static void expectWhole(QWidget& window, const char* shot) {
        // Pending events are handled first, so that outstanding layout work is done before the
        // window is measured. A failed ASSERT leaves this helper only, not the test that called
        // it.
        QCoreApplication::processEvents();
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER)));
        EXPECT_TRUE(
            window.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + QString::fromLatin1(shot)));
        const auto clipped = clippedTexts(window);
        EXPECT_TRUE(clipped.isEmpty()) << shot << "\n" << describeAll(clipped).toStdString();
    }

    TLanguage& language = TLanguage::instance();
};

TEST_F(GatewayWindowsText, AlertOfADeadLine) {
    TAlert alert(language);
    alert.showalert(true);
    expectWhole(alert, "clip_alert.png");
}

} // namespace
