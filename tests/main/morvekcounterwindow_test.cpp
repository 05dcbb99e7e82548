/*
 * Tests the counter window against a real counter object. Changes made on the counter are read
 * back from the grid and the memo, and key presses and button clicks are judged by their effect on
 * the counter, the window or the saved copy. The window is built before the counter loads its
 * files, so what it shows has to follow later changes.
 */
#include "apps/main/morvekcounter.h"
#include "apps/main/morvektimetext.h"
#include "apps/main/ui/morvekcounterwindow.h"
#include "platform/zvpath.h"
#include "shared/services/language.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"

#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class MorvekCounterWindowTest : public ::testing::Test {
  protected:
    MorvekCounterWindowTest() {
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
        counter.LoadCounters(data.dataDir());
    }

    // Rows are hidden, not removed, so a grid row number is also the counter's index. Returns the
    // texts of the first column for the rows in view.
    QStringList visibleIndexes() const {
        QStringList shown;
        for (int row = 0; row < window.grid()->rowCount(); ++row)
            if (!window.grid()->isRowHidden(row))
                shown += window.grid()->item(row, 0)->text();
        return shown;
    }

    // Members are built in this order and destroyed in reverse: a widget needs the application to
    // exist first, and the window goes before the counter and the language it was given.
    QApplication& app = guiApplication();
    TestDataDir data;
    TLanguage language;
    ZvDateTime start = *encodeDateTime({2024, 3, 5, 8, 0, 0, 0});
    TMorvekCounter counter{language, true, [this] { return start; }};
    MorvekCounterWindow window{counter, language};
};

TEST_F(MorvekCounterWindowTest, ShowsTheCountersAndTheLogAsTheyChange) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), u"Morvek Counter"_s);
    EXPECT_EQ(visibleIndexes(), QStringList());

    counter.SetCounter(1, 10, 42);
    counter.SetCounter(5, 10, 123);
    counter.SetCounter(12, 3, 7);
    const ZvDateTime reset = *encodeDateTime({2024, 3, 5, 9, 15, 0, 0});
    counter.ResetCounter(12, reset);
    counter.LogCounterState(1, reset);

    EXPECT_EQ(visibleIndexes(), QStringList({u"1"_s, u"5"_s, u"12"_s}));
    QTableWidget& grid = *window.grid();
    // Column 1 is hidden, and column 2 shows the second value: SetCounter(5, 10, 123) gives 123 in
    // row 5.
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), u"No."_s);
    EXPECT_EQ(grid.horizontalHeaderItem(2)->text(), u"Count"_s);
    EXPECT_EQ(grid.horizontalHeaderItem(3)->text(), u"Last Reset"_s);
    EXPECT_EQ(grid.item(5, 2)->text(), u"123"_s);
    // A reset counter stays in view with 0; only clearing hides it.
    EXPECT_EQ(grid.item(12, 2)->text(), u"0"_s);
    EXPECT_EQ(grid.item(12, 3)->text(), morvektimetext(reset));
    EXPECT_EQ(window.memo()->toPlainText(), counter.log().join(u'\n'));
    QApplication::processEvents(); // the layout follows the captions
    EXPECT_TRUE(window.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/morvekcounter.png")));
}

TEST_F(MorvekCounterWindowTest, ShiftDeleteClearsTheCountersAndEscapeHidesTheWindow) {
    counter.SetCounter(3, 1, 2);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Without Shift the key must change nothing.
    QTest::keyClick(window.grid(), Qt::Key_Delete);
    EXPECT_EQ(visibleIndexes(), QStringList({u"3"_s}));
    QTest::keyClick(window.grid(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(visibleIndexes(), QStringList());
    EXPECT_FALSE(counter.counters()[3].visible());
    // Sent to the memo, so Escape has to work from a child widget as well.
    QTest::keyClick(window.memo(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    // The grid follows the counter even while the window is hidden.
    counter.SetCounter(4, 1, 1);
    EXPECT_EQ(visibleIndexes(), QStringList({u"4"_s}));
}

TEST_F(MorvekCounterWindowTest, TheButtonsSaveTheLogAndSaveAndClearIt) {
    window.show();
    counter.LogCounterState(0, start);
    const QStringList lines = counter.log();
    const QString copy = zvpath::join(data.root(), u"copy.txt"_s);
    QString answer;
    // Takes the place of the file dialog, which would wait for a user. `answer` is captured by
    // reference, so the test can change the reply between clicks; an empty name means cancelled.
    window.setFileNameAsker([&answer](QWidget*) { return answer; });

    window.saveAndClearButton()->click(); // cancelled
    EXPECT_EQ(counter.log(), lines);
    EXPECT_FALSE(QFile::exists(copy));

    answer = copy;
    window.saveButton()->click();
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_EQ(counter.log(), lines);

    // Without the first copy, the file found below can only come from the second button.
    QFile::remove(copy);
    window.saveAndClearButton()->click();
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_TRUE(counter.log().isEmpty());
    EXPECT_TRUE(window.memo()->toPlainText().isEmpty());
}

} // namespace
