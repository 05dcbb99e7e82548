// The options dialog on its own, offscreen: its captions come from the language table whenever it
// is shown or the language changes, and every caption fits at the dialog's default size.
#include "apps/view3d/ui/gfxoptions.h"
#include "shared/services/language.h"
#include "tests/services/testlanguage.h"
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class OptionsDialog : public testing::Test {
  protected:
    // Whether a caption fits depends on the font, so it is pinned once before a dialog is made.
    static void SetUpTestSuite() { pinCheckFont(guiApplication()); }

    // The language is emptied before the dialog is built, so captions seen later cannot come from
    // the constructor. The hooks are stand-alone stubs: the dialog reads a default view and its
    // changes go nowhere.
    void SetUp() override {
        TLanguage::instance().clearloaded();
        dialog = std::make_unique<GfxOptions>(
            GfxOptions::Hooks{[] { return ViewState{}; }, [](const ViewState&) {}, [](bool) {},
                              [] {}, [](uint32_t&) { return false; }});
    }
    void TearDown() override { dialog->hide(); }

    static void loadShippedLanguage() {
        TLanguage::instance().setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        TLanguage::instance().loadlanguage(0);
        // An empty text would make the comparisons below pass without proving anything, so the
        // load is checked first.
        ASSERT_FALSE(langtext(460).isEmpty());
    }

    TestDataDir dir;
    std::unique_ptr<GfxOptions> dialog;
};

// The order matters: build, load, show. Only a dialog that fetches its texts on show gets them
// right.
TEST_F(OptionsDialog, BuiltBeforeTheLanguageLoadsShowsEveryCaption) {
    loadShippedLanguage();
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), langtext(460));
    EXPECT_EQ(dialog->RadioButton1->text(), langtext(462));
    EXPECT_EQ(dialog->CheckBoxes[4]->text(), langtext(479));
    EXPECT_EQ(dialog->Button1->text(), langtext(74));
    EXPECT_EQ(dialog->Button2->text(), langtext(73));
    EXPECT_EQ(dialog->Button3->text(), langtext(72));
    // Catches a group box left without a caption, including one added later, and names it in the
    // failure.
    for (const QGroupBox* box : dialog->findChildren<QGroupBox*>())
        EXPECT_FALSE(box->title().isEmpty()) << box->objectName().toStdString();
    // Saving a picture creates no folders, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    dialog->grab().save(QStringLiteral(SCREENSHOT_FOLDER "/view3d_options_dialog.png"));
    const auto clipped = clippedTexts(*dialog);
    EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
}

TEST_F(OptionsDialog, ALanguageChangeRenewsTheCaptions) {
    loadShippedLanguage();
    dialog->show();
    // The numbered language answers each number with T and that number, so a wrong caption number
    // is visible at once.
    loadNumberedTestLanguage();
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers the event before it returns, so the captions can be checked without
    // running the event loop.
    QCoreApplication::sendEvent(dialog.get(), &change);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("T460"));
    EXPECT_EQ(dialog->Button3->text(), QStringLiteral("T72"));
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("T473"));
}

} // namespace
