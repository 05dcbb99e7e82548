/*
 * Drives the value prompt as a user would and checks what it returns, the value it keeps and its
 * size and place. The call that opens the prompt does not return until it is closed, so each test
 * hands over its input as a callback that runs while the prompt is open. That callback has to
 * close the prompt by a button or a key, or the test would hang.
 */
#include "apps/setuped/ui/valueprompt.h"

#include "tests/support/guiapplication.h"

#include <QDir>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class ValuePrompt : public ::testing::Test {
  protected:
    // Runs before the first fixture is built. The prompt is a widget and a member of the fixture,
    // and Qt needs the application object before any widget.
    static void SetUpTestSuite() { guiApplication(); }

    // Runs `user` once the prompt is open, as the user's input.
    bool askWith(const QString& title, const QString& defaulttext,
                 const std::function<void()>& user) {
        // Queued before ask(), because the timer fires only once the event loop runs, which
        // happens inside ask().
        QTimer::singleShot(0, &prompt, user);
        return prompt.ask(title, defaulttext, 120, 140);
    }

    TWert prompt;
};

TEST_F(ValuePrompt, OkGivesTheEnteredText) {
    EXPECT_TRUE(askWith(u"Enter CC Number"_s, u"6"_s, [this] {
        EXPECT_EQ(prompt.Edit1->text(), u"6"_s);
        EXPECT_EQ(prompt.windowTitle(), u"Enter CC Number"_s);
        // The arguments 120 and 140 of ask() are top and left, so they come out swapped in the
        // point.
        EXPECT_EQ(prompt.pos(), QPoint(140, 120));
        // Saving a picture does not create its folder.
        QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
        EXPECT_TRUE(prompt.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/valueprompt.png")));
        prompt.Edit1->setText(u"3"_s);
        prompt.Button1->click();
    }));
    EXPECT_EQ(prompt.value(), u"3"_s);
}

TEST_F(ValuePrompt, EnterInTheEditActsAsOk) {
    EXPECT_TRUE(askWith(u"Enter Zone Number"_s, u"1"_s, [this] {
        prompt.Edit1->setText(u"44"_s);
        // Return goes to the edit field, not to the button, to check that the key is passed on as
        // OK.
        QTest::keyClick(prompt.Edit1, Qt::Key_Return);
    }));
    EXPECT_EQ(prompt.value(), u"44"_s);
}

TEST_F(ValuePrompt, CancelAfterEditingGivesTheDefaultBack) {
    EXPECT_FALSE(askWith(u"Enter CC Number"_s, u"6"_s, [this] {
        prompt.Edit1->setText(u"12"_s);
        prompt.Button2->click();
    }));
    EXPECT_EQ(prompt.value(), u"6"_s);
    // The edit field goes back as well, not only the value.
    EXPECT_EQ(prompt.Edit1->text(), u"6"_s);

    // Escape acts like the cancel button. The new default 7 tells a fresh result from the 6 left
    // by the first round.
    EXPECT_FALSE(askWith(u"Enter CC Number"_s, u"7"_s, [this] {
        prompt.Edit1->setText(u"12"_s);
        QTest::keyClick(prompt.Edit1, Qt::Key_Escape);
    }));
    EXPECT_EQ(prompt.value(), u"7"_s);
}

TEST_F(ValuePrompt, IsAsWideAsItsTitleNeedsWithinItsBounds) {
    // The width follows from the text's pixels, so the font size and the resolution must be fixed
    // for the numbers below to hold.
    QFont font = prompt.font();
    font.setPointSize(8);
    prompt.setFont(font);
    ASSERT_EQ(prompt.logicalDpiY(), 96);
    askWith(u"Enter Value"_s, QString(), [this] {
        // A short title gives the lower bound; the title of 80 letters below gives the upper one.
        EXPECT_EQ(prompt.width(), 270);
        prompt.Button2->click();
    });
    askWith(QString(80, u'x'), QString(), [this] {
        EXPECT_EQ(prompt.width(), 640);
        prompt.Button2->click();
    });
}

} // namespace
