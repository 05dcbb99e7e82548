/*
 * Drives the device tree window through its own widgets and compares what the view shows with a
 * compact text outline. A test has its own data folder, language table, scripted dialog answers
 * and window. A plant has to be saved before the first showing, because that showing loads it.
 * Commands then go in through buttons, menu actions, clicks and drops, and the results are read
 * back from the view, the form, the tree and the files written.
 */
#include "apps/setuped/ui/deved.h"

#include "apps/setuped/ui/devtreeview.h"
#include "platform/zvpath.h"
#include "shared/link/systemsetupfile.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"
#include "tests/setuped/plantfiles.h"
#include "tests/setuped/viewoutline.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// In viewOutline's notation children stand in brackets behind their parent, and NC is the
// placeholder of a free output. Here the diverter Z1 W1 has S3 on one output and the other one
// free.
const QString smallPlant = u"Zelva[CC1[Z1 Root[Z1 W1[Z1 S3 NC]]] CC2[Z2 Root[Z2 S5]] Bldg1]"_s;

class TreeWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { guiApplication(); }

    // The window member is already constructed when this runs, so these settings have to be in
    // place before a test shows it. The ini file lies in the test's own folder, so a window place
    // kept by one test does not reach the next.
    void SetUp() override {
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
        TFormIni::setfilename(zvpath::join(data.localDir(), u"ZV20SetupEd.ini"_s));
        window.setsettings(data.dataDir(), u"Klinikum Nord"_s);
    }
    void TearDown() override { window.hide(); }

    void showWindow() {
        window.show();
        QCoreApplication::processEvents();
    }
    // Lets the view's queued drop reach the tree.
    static void settle() {
        // Several rounds, because an event handled in one may queue work for the next.
        for (int k = 0; k < 3; ++k)
            QCoreApplication::processEvents();
    }
    QString shown() const { return viewOutline(*window.TreeView1); }
    // A missing item is recorded as a failure and still returned as null. EXPECT does not stop the
    // test, so callers that use the pointer must name an item the tree holds.
    QTreeWidgetItem* item(const QString& text) const {
        QTreeWidgetItem* found = findItem(*window.TreeView1, text);
        EXPECT_NE(found, nullptr) << text.toStdString();
        return found;
    }
    QString selectedText() const {
        const QList<QTreeWidgetItem*> selected = window.TreeView1->selectedItems();
        return selected.isEmpty() ? QString() : selected.front()->text(0).trimmed();
    }
    // A point on the item's picture, on its indent, or far right of its text.
    QPoint onItem(QTreeWidgetItem* target) const {
        const QRect rect = window.TreeView1->visualItemRect(target);
        return {rect.left() + 10, rect.center().y()};
    }
    // The item's rectangle starts behind the indentation, so a point 5 pixels to its left is in
    // the same row but in front of the picture.
    QPoint onIndent(QTreeWidgetItem* target) const {
        const QRect rect = window.TreeView1->visualItemRect(target);
        return {rect.left() - 5, rect.center().y()};
    }
    // The rectangle spans the rest of the column, not just the text, so its right end is empty
    // space for a short name in a wide view.
    QPoint besideText(QTreeWidgetItem* target) const {
        const QRect rect = window.TreeView1->visualItemRect(target);
        return {rect.right() - 2, rect.center().y()};
    }
    // The folder is made first because saving a picture does not create it.
    void saveScreenshot(const QString& name) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
        EXPECT_TRUE(window.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name));
    }

    // The order matters: the window is built with language and dialogs, so it is declared after
    // them and destroyed before them.
    TestDataDir data;
    TLanguage language;
    ScriptedDialogs dialogs;
    TDevEd window{language, &dialogs};
};

TEST_F(TreeWindow, TheFirstShowingLoadsTheSetupFileAndShowsItsTree) {
    saveSmallPlant(data.dataDir(), language);
    showWindow();
    EXPECT_EQ(shown(), smallPlant);
    EXPECT_EQ(selectedText(), u"Zelva"_s);
    EXPECT_EQ(window.windowTitle(), u"Edit System Setup:    Klinikum Nord"_s);
    EXPECT_EQ(window.Button1->text(), u"New CC"_s);
    EXPECT_EQ(window.Button8->text(), u"New Building"_s);
    EXPECT_EQ(window.File1->title(), u"File"_s);
    EXPECT_TRUE(window.Load1->isEnabled());
    EXPECT_TRUE(window.Save1->isEnabled());
    EXPECT_FALSE(window.LoadfromCC1->isEnabled());
    EXPECT_TRUE(window.Print1->isEnabled());
    // Building the tree from the file is not an edit. If it counted as one, Load would ask about
    // unsaved changes at once.
    EXPECT_FALSE(window.treechanged());
    window.resize(458, 700);
    saveScreenshot(u"deved_smallplant.png"_s);
}

TEST_F(TreeWindow, TheButtonsRunTheTreeCommandsAndSelectWhatTheyMade) {
    saveSmallPlant(data.dataDir(), language);
    showWindow();
    // The answer must be queued before the click, since the command runs to its end, prompt
    // included, inside click().
    dialogs.answer({"3"});
    window.Button1->click();
    EXPECT_EQ(selectedText(), u"CC3"_s);
    dialogs.answer({"7"});
    window.Button2->click();
    EXPECT_EQ(selectedText(), u"Z7 Root"_s);
    EXPECT_EQ(viewOutline(item(u"CC3"_s)), u"CC3[Z7 Root[NC]]"_s);
    // The zone just made is still selected, so this deletes Z7 Root together with its placeholder.
    window.Button3->click();
    EXPECT_EQ(viewOutline(item(u"CC3"_s)), u"CC3"_s);

    // Z1 Root has devices below it, so the same button now gives a message. The tree still counts
    // as changed from the commands before.
    window.TreeView1->setCurrentItem(item(u"Z1 Root"_s));
    window.Button3->click();
    EXPECT_EQ(dialogs.errors, QStringList{u"Delete the devices below this node first!"_s});
    EXPECT_TRUE(window.treechanged());

    window.Button7->click();
    EXPECT_FALSE(item(u"CC1"_s)->isExpanded());
    window.Button6->click();
    EXPECT_TRUE(item(u"Z1 W1"_s)->isExpanded());
}

TEST_F(TreeWindow, AClickOnANodeShowsThatNodeInTheForm) {
    saveSmallPlant(data.dataDir(), language);
    showWindow();
    // Opens the whole tree, since a node below a closed one has no rectangle to click on.
    window.Button6->click();
    // A mouse press makes an item current before it selects it: the form must follow the
    // selection, not the moment the current item changes.
    for (const QString& node : {u"Z1 S3"_s, u"CC2"_s, u"Z1 W1"_s}) {
        QTreeWidgetItem* target = item(node);
        window.TreeView1->scrollToItem(target);
        QTest::mouseClick(window.TreeView1->viewport(), Qt::LeftButton, {}, onItem(target));
        EXPECT_EQ(selectedText(), node);
        EXPECT_EQ(window.propmask().Edit3->text(), node);
    }
}

TEST_F(TreeWindow, ADropOnTheViewMovesTheNodeWhereTheTreeSays) {
    saveSmallPlant(data.dataDir(), language);
    showWindow();
    // Beside the text nothing happens.
    window.TreeView1->dropat(item(u"Z2 S5"_s), besideText(item(u"NC"_s)));
    settle();
    EXPECT_EQ(shown(), smallPlant);

    // On a station without outputs: below it, with a warning.
    window.TreeView1->dropat(item(u"Z2 S5"_s), onItem(item(u"Z1 S3"_s)));
    settle();
    // The station keeps address 5 and takes the zone of its new place, so Z2 S5 becomes Z1 S5. Z2
    // Root gets its placeholder back.
    EXPECT_EQ(shown(), u"Zelva[CC1[Z1 Root[Z1 W1[Z1 S3[Z1 S5] NC]]] CC2[Z2 Root[NC]] Bldg1]"_s);
    EXPECT_EQ(window.Edit1->text(), u"More devices than outputs on this device!"_s);

    // On the indent in front of the station: before it, on the diverter's free output.
    window.TreeView1->dropat(item(u"Z1 S5"_s), onIndent(item(u"Z1 S3"_s)));
    settle();
    // S5 was dropped before S3 but stands behind it, because children are listed by output: S3
    // keeps the first, S5 gets output 1 where the placeholder was. S3 has no child any more, so
    // the warning goes too.
    EXPECT_EQ(shown(), u"Zelva[CC1[Z1 Root[Z1 W1[Z1 S3 Z1 S5]]] CC2[Z2 Root[NC]] Bldg1]"_s);
    EXPECT_EQ(window.Edit1->text(), QString());
    EXPECT_EQ(selectedText(), u"Z1 S5"_s);
    EXPECT_EQ(window.tree().getdevice(slotnumber(*window.TreeView1->selectedslot())).record.dir, 1);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(TreeWindow, LoadAsksBeforeItDropsUnsavedChanges) {
    saveSmallPlant(data.dataDir(), language);
    showWindow();
    dialogs.answer({"3"});
    window.Button1->click();
    // No confirmation is scripted yet, which counts as a no, so CC3 must survive this load.
    window.Load1->trigger();
    EXPECT_EQ(dialogs.questions,
              QStringList{u"The setup was changed. Discard the changes and load?"_s});
    EXPECT_NE(item(u"CC3"_s), nullptr);
    dialogs.confirmations = {true};
    window.Load1->trigger();
    EXPECT_EQ(shown(), smallPlant);
    EXPECT_FALSE(window.treechanged());
    window.Load1->trigger(); // nothing to lose: no question
    // Three loads, two questions: the last one found an unchanged tree.
    EXPECT_EQ(dialogs.questions.size(), 2);
}

TEST_F(TreeWindow, SaveWritesTheFileAndEscClosesTheWindowKeepingItsPlace) {
    // Nothing was saved beforehand, so the window opens with the bare root.
    showWindow();
    EXPECT_EQ(shown(), u"Zelva"_s);
    dialogs.answer({"4"});
    window.Button1->click();
    window.Save1->trigger();
    EXPECT_FALSE(window.treechanged());
    // CC 4 has neither zone nor address, so both are written as 000 in its section name, which is
    // the first entry of the index.
    EXPECT_TRUE(
        fileContent(SystemSetupFile::path(data.dataDir())).contains("Dev0001=DevCC04Z000S000"));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(
        fileContent(zvpath::join(data.localDir(), u"ZV20SetupEd.ini"_s)).contains("[DevEd]"));
    // The tree lives on for the next showing.
    showWindow();
    EXPECT_EQ(shown(), u"Zelva[CC4]"_s);
}

} // namespace
