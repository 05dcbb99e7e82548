/*
 * Drives the password dialog without a user: it checks texts and layout, then the ways to close it
 * by key or button, and the delayed move of the focus into the edit. Each test gets a fresh dialog
 * from the fixture. Opening starts Timer1, and the edit has the focus only after its first tick,
 * so key presses before that reach the dialog itself. After closing, result() tells how it ended
 * and the edit still holds the text.
 */
#include "shared/link/ui/passworddialog.h"

#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PasswordDialog : public ::testing::Test {
  protected:
    // Runs before the first fixture is built, because Qt can't create a widget without an
    // application object.
    static void SetUpTestSuite() { pinCheckFont(guiApplication()); }

    // sendEvent delivers the key straight to the dialog and returns once it is handled, so the
    // result can be checked at once, whatever widget or window has the focus.
    void press(Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &event);
    }

    TPasswordDlg dialog;
};

TEST_F(PasswordDialog, OffersAMaskedEditAndItsButtons) {
    EXPECT_EQ(dialog.objectName(), u"PasswordDlg"_s);
    EXPECT_EQ(dialog.windowTitle(), u"Passwortdialog"_s);
    EXPECT_EQ(dialog.Label1->text(), u"Passwort eingeben:"_s);
    EXPECT_EQ(dialog.OKBtn->text(), u"OK"_s);
    EXPECT_TRUE(dialog.OKBtn->isDefault());
    EXPECT_EQ(dialog.CancelBtn->text(), u"Abbrechen"_s);
    EXPECT_EQ(dialog.Password->echoMode(), QLineEdit::Password);
    // A bit test: it rules out StrongFocus too, which includes TabFocus.
    EXPECT_FALSE(dialog.Password->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(dialog.Timer1->interval(), 500);
    EXPECT_FALSE(dialog.Timer1->isActive());
}

TEST_F(PasswordDialog, EveryTextFitsItsRoomAtTheDefaultSize) {
    dialog.show();
    // Lets the pending show and layout events run, so the texts are measured at their final sizes.
    QCoreApplication::processEvents();
    const auto clipped = clippedTexts(dialog);
    EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
}

TEST_F(PasswordDialog, SettextSetsCaptionOrPromptOnly) {
    dialog.settext(0, u"Setup"_s);
    dialog.settext(1, u"Password:"_s);
    // Only 0 (caption) and 1 (prompt) have a target; another number must leave both as they are.
    dialog.settext(2, u"ignored"_s);
    EXPECT_EQ(dialog.windowTitle(), u"Setup"_s);
    EXPECT_EQ(dialog.Label1->text(), u"Password:"_s);
}

TEST_F(PasswordDialog, EnterRightAfterOpeningConfirmsWithAnEmptyText) {
    dialog.Password->clear();
    dialog.open();
    // No events are processed between opening and the key, so the first tick has not come and the
    // edit is still without focus.
    press(Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Password->text(), QString());
}

// Cancelling does not clear the edit, so a caller must look at the result before using the text.
TEST_F(PasswordDialog, EscapeCancelsAndLeavesTheTypedText) {
    dialog.open();
    dialog.Password->setText(u"half"_s);
    press(Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Password->text(), u"half"_s);
}

TEST_F(PasswordDialog, FocusLandsInTheEditAtTheFirstTick) {
    dialog.open();
    EXPECT_TRUE(dialog.Timer1->isActive());
    EXPECT_NE(dialog.focusWidget(), dialog.Password);
    QElapsedTimer clock;
    clock.start();
    // Waits for the 500 ms tick while handling events; the 2000 ms limit keeps a timer that never
    // stops from hanging the test.
    while (dialog.Timer1->isActive() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(dialog.Timer1->isActive());
    EXPECT_EQ(dialog.focusWidget(), dialog.Password);

    dialog.settext(1, u"Passwort eingeben:"_s);
    dialog.Password->setText(u"secret"_s);
    // Saving the picture fails if its folder does not exist.
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/passworddialog.png")));
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Password->text(), u"secret"_s);
}

} // namespace
