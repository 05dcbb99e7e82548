/*
 * Checks that a notice is always logged and that a box appears only where boxes are enabled.
 * Notices are raised through show() or through the handler, and the tests compare the captured log
 * with the visible message boxes. Both tests log to the same category, which CapturedWarnings has
 * to name exactly.
 */
#include "shared/services/ui/notices.h"

#include "tests/support/capturedwarnings.h"
#include "tests/support/guiapplication.h"

#include <QLoggingCategory>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

Q_LOGGING_CATEGORY(lcNoticesTest, "zelva.noticestest")

namespace {

using namespace Qt::StringLiterals;

// The notice boxes on screen now.
std::vector<QMessageBox*> shownBoxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible())
            boxes.push_back(box);
    }
    return boxes;
}

void closeAll() {
    // shownBoxes() returns its own vector, so closing a box does not disturb the loop.
    for (QMessageBox* box : shownBoxes())
        box->close();
    QApplication::processEvents();
}

TEST(Notices, WithoutADisplayTheyOnlyReachTheLog) {
    guiApplication();
    // The next Notices gets no explicit display choice, so the expected null result depends on
    // running headless.
    ASSERT_TRUE(headless());
    CapturedWarnings log("zelva.noticestest");
    Notices notices(lcNoticesTest);
    EXPECT_EQ(notices.show(u"Timeout"_s), nullptr);
    notices.handler()(u"Message denied"_s);
    EXPECT_TRUE(shownBoxes().empty());
    EXPECT_EQ(log.messages(), (QStringList{u"Timeout"_s, u"Message denied"_s}));
}

TEST(Notices, OneBoxPerTextThatHoldsNothingAndIsRaisedAgain) {
    guiApplication();
    setprogramname(u"Sonde"_s);
    CapturedWarnings log("zelva.noticestest");
    QWidget owner;
    // The last argument asks for boxes even on a headless run. The owner is declared first and
    // therefore outlives the notices.
    Notices notices(lcNoticesTest, &owner, true);

    QMessageBox* timeout = notices.show(u"Timeout"_s);
    ASSERT_NE(timeout, nullptr);
    EXPECT_FALSE(timeout->isModal());
    EXPECT_EQ(timeout->windowTitle(), u"Sonde"_s);
    EXPECT_EQ(timeout->text(), u"Timeout"_s);

    EXPECT_EQ(notices.show(u"Timeout"_s), timeout) << "a repeat raises the open box";
    QMessageBox* denied = notices.show(u"Message denied"_s);
    EXPECT_NE(denied, timeout);
    EXPECT_EQ(shownBoxes().size(), 2u);
    EXPECT_EQ(log.messages(), (QStringList{u"Timeout"_s, u"Timeout"_s, u"Message denied"_s}))
        << "every notice is logged, repeats too";

    // Once closed, the box no longer counts as open, so the same text must become visible again
    // beside the other box.
    timeout->close();
    QApplication::processEvents();
    QMessageBox* again = notices.show(u"Timeout"_s);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible()) << "a closed box is shown anew";
    EXPECT_EQ(shownBoxes().size(), 2u);
    closeAll();
}

} // namespace
