/*
 * Drives the users window as a user would, through its cells, editors and actions, and compares
 * what the table shows with the users held in memory. A test calls open() first, which builds the
 * window on the plant's data and lets Qt show it; item() and the window's members can be used only
 * after that. Where an editor opens or closes, pending events have to be processed before the
 * result is looked at. The last fixture starts the main window instead and reaches the table
 * through its button.
 */
#include "apps/setuped/ui/usersform.h"

#include "apps/setuped/ui/setupedmain.h"
#include "platform/presencelock.h"
#include "shared/link/zvsettings.h"
#include "tests/setuped/usersplant.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace userscolumns;

namespace {

class UsersWindow : public UsersPlant {
  protected:
    static void SetUpTestSuite() { guiApplication(); }
    void SetUp() override {
        UsersPlant::SetUp();
        user anna = someone(0, static_cast<int32_t>(0xFD00C005), u"Anna Novak");
        // Device and central control belong together: station 0x0103 is listed under central
        // control 1, and the choices for the MZ station depend on cc as well.
        anna.dev = 0x0103;
        anna.cc = 1;
        anna.access = 42;
        anna.sendemail = 1;
        writeusers({anna, someone(1, 6699, u"Ben Bauer"), someone(2, 0xFC00000C, u"Zone 12")});
    }
    void TearDown() override {
        if (window)
            window->hide();
    }
    // The users must be written before this call, as loadsetup() reads them. Processing events
    // lets the window really appear and lay itself out before a test looks at it.
    void open() {
        window = std::make_unique<TUsers>(language, cache, [this] { loadcache(); });
        window->loadsetup(data.dataDir(), u"Klinikum Nord"_s);
        window->show();
        QCoreApplication::processEvents();
    }
    // QTableWidget gives null for a cell that has no item, and the tests use the result unchecked.
    QTableWidgetItem* item(int n, int column) const { return window->Grid->item(n, column); }

    // As a member of the derived class it is destroyed before the members of UsersPlant, and with
    // it the callback that calls loadcache() on this fixture.
    std::unique_ptr<TUsers> window;
};

TEST_F(UsersWindow, ShowsTheUsersWithTitlesMenusAndCaption) {
    open();
    EXPECT_EQ(window->windowTitle(), u"Edit Users:    Klinikum Nord"_s);
    EXPECT_EQ(window->Grid->rowCount(), 1024);
    EXPECT_EQ(window->Grid->columnCount(), 24);
    EXPECT_EQ(window->Grid->horizontalHeaderItem(Dest)->text(), u"Destination"_s);
    EXPECT_EQ(item(0, RowNumber)->text(), u"1"_s);
    EXPECT_EQ(item(0, Dest)->text(), u"Z012W005"_s);
    EXPECT_EQ(item(0, Dev)->text(), u"Z1 S3"_s);
    EXPECT_EQ(item(0, Access)->text(), u"0042"_s);
    EXPECT_EQ(item(0, Valid)->checkState(), Qt::Checked);
    EXPECT_EQ(item(0, SendEmail)->checkState(), Qt::Checked);
    EXPECT_EQ(item(0, Pager)->checkState(), Qt::Unchecked);
    EXPECT_EQ(item(3, Valid)->checkState(), Qt::Unchecked);
    EXPECT_EQ(item(1023, RowNumber)->text(), u"1024"_s);
    // The row number is only a position; it cannot be typed over.
    EXPECT_FALSE(item(0, RowNumber)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(window->Grid->columnWidth(Name), 250);
    EXPECT_EQ(window->Grid->columnWidth(RowNumber), 50);
    EXPECT_EQ(window->Grid->columnWidth(Phone), 70);
    EXPECT_EQ(window->SortAndSave->text(), u"Sort and Save"_s);
    EXPECT_EQ(window->ExportMenu->title(), u"Export"_s);
    EXPECT_EQ(window->Print->text(), u"Print"_s);
    EXPECT_FALSE(window->LoadFromCc->isEnabled()); // until the download is wired in
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    EXPECT_TRUE(window->grab().save(QStringLiteral(SCREENSHOT_FOLDER "/users.png")));
}

TEST_F(UsersWindow, AnEditedCellGoesIntoTheUsersAndTheRowShowsTheResult) {
    open();
    // Changing an item makes the table report a changed cell, just as a finished edit does. The
    // window hands the text to the users and then updates the row, so typing a name also checks
    // Valid and Aktiv.
    item(4, Name)->setText(u"Cara"_s);
    EXPECT_TRUE(window->setup().getuser(4).valid);
    EXPECT_EQ(item(4, Valid)->checkState(), Qt::Checked);
    EXPECT_EQ(item(4, Aktiv)->checkState(), Qt::Checked);
    EXPECT_EQ(item(4, Dev)->text(), u"---"_s);

    // Unchecking Valid empties the cells that make a row valid, while unchecking Aktiv further
    // down leaves the user valid.
    item(1, Valid)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(item(1, Name)->text().isEmpty());
    EXPECT_TRUE(item(1, Dest)->text().isEmpty());
    EXPECT_FALSE(window->setup().getuser(1).valid);

    item(0, Aktiv)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(window->setup().getuser(0).aktiv);
    EXPECT_EQ(item(0, Valid)->checkState(), Qt::Checked);
}

TEST_F(UsersWindow, APickListCellOpensADropDownWithNothingFirst) {
    open();
    window->Grid->setCurrentCell(0, MzDev);
    window->Grid->editItem(item(0, MzDev));
    QCoreApplication::processEvents();
    // The editor is a child of the table only while the cell is being edited, so it must be looked
    // up after editItem().
    auto* box = window->Grid->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    QStringList choices;
    for (int k = 0; k < box->count(); ++k)
        choices << box->itemText(k);
    // Only stations of the user's own central control are offered, here the one of CC 1.
    EXPECT_EQ(choices, (QStringList{u"---"_s, u"Z1 S3"_s}));
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    EXPECT_TRUE(window->grab().save(QStringLiteral(SCREENSHOT_FOLDER "/users-picklist.png")));
    box->setCurrentIndex(1);
    window->Grid->setCurrentCell(1, Name); // ends the edit, which commits it
    QCoreApplication::processEvents();
    EXPECT_EQ(item(0, MzDev)->text(), u"Z1 S3"_s);
    EXPECT_EQ(window->setup().getuser(0).mzdev, 0x0103);
}

TEST_F(UsersWindow, EnterTakesTheTypedTextAndMovesToTheNextCell) {
    open();
    window->Grid->setCurrentCell(4, Name);
    window->Grid->editItem(item(4, Name));
    QCoreApplication::processEvents();
    // The cast gives null when the focus is not in a line edit, and the test stops there instead
    // of typing into nothing.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, u"Dana"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(item(4, Name)->text(), u"Dana"_s);
    EXPECT_TRUE(window->setup().getuser(4).valid);
    EXPECT_EQ(window->Grid->currentRow(), 4);
    // Dev is the column right of Name, so Enter goes across the row and not down.
    EXPECT_EQ(window->Grid->currentColumn(), Dev);
}

TEST_F(UsersWindow, SortAndSaveWritesTheFileAndShowsTheOrder) {
    open();
    window->SortAndSave->trigger();
    // Destinations are ordered as unsigned numbers: 0x00001A2B, 0xFC00000C, 0xFD00C005. Compared
    // as the signed values they are stored in, the last two would be negative and come before the
    // first.
    EXPECT_EQ(item(0, Name)->text(), u"Ben Bauer"_s);  // 1A2B
    EXPECT_EQ(item(1, Name)->text(), u"Zone 12"_s);    // FC00000C
    EXPECT_EQ(item(2, Name)->text(), u"Anna Novak"_s); // FD00C005
    EXPECT_EQ(QString::fromStdU16String(stored(0).name), u"Ben Bauer"_s);
    EXPECT_EQ(QString::fromStdU16String(stored(2).name), u"Anna Novak"_s);
}

TEST_F(UsersWindow, LoadFromCcRefillsTheGridWithTheUsersMergedIntoMemory) {
    open();
    int started = 0;
    // Setting the callback is what enables the action. The callback changes only the users in
    // memory, and the window refills the grid once it has returned.
    window->setloadfromcc([&] {
        ++started;
        window->setup().setuser(5, someone(5, 0x0345, u"From the CC"));
    });
    EXPECT_TRUE(window->LoadFromCc->isEnabled());
    window->LoadFromCc->trigger();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(item(5, Name)->text(), u"From the CC"_s);
    // A download that ends later refills the grid itself.
    window->setup().setuser(6, someone(6, 0x0346, u"Later"));
    // Outside the callback nothing refills the grid, so whoever merges users later has to call
    // this.
    window->refill();
    EXPECT_EQ(item(6, Name)->text(), u"Later"_s);
    EXPECT_EQ(item(6, Dest)->text(), u"346"_s);
}

TEST_F(UsersWindow, ExportsAndPrintoutWriteTheirFilesWithoutDialogs) {
    open();
    QString error;
    ASSERT_TRUE(window->exportcsv(data.dataDir() + u"u.csv"_s, &error)) << error.toStdString();
    EXPECT_TRUE(fileContent(data.dataDir() + u"u.csv"_s).contains("Anna Novak"));
    ASSERT_TRUE(window->exportxlsx(data.dataDir() + u"u.xlsx"_s, &error)) << error.toStdString();
    // A spreadsheet file is a ZIP archive, which starts with "PK".
    EXPECT_TRUE(fileContent(data.dataDir() + u"u.xlsx"_s).startsWith("PK"));
    EXPECT_EQ(window->printtopdf(data.dataDir() + u"u.pdf"_s, &error), 1);
    EXPECT_TRUE(fileContent(data.dataDir() + u"u.pdf"_s).startsWith("%PDF"));
    EXPECT_TRUE(window->Grid->selectedRanges().isEmpty()); // the print's selection is cleared
}

class MainWithUsers : public UsersWindow {
  protected:
    void SetUp() override {
        UsersWindow::SetUp();
        // Datafolder leads the main window to the plant's data, so its user table has the three
        // users without a call to loadsetup() here. The file has to be there before TMain is
        // built.
        const QByteArray ini = "[Directorys]\r\nDatafolder=" + data.dataDir().toUtf8() +
                               "\r\n[Program]\r\nHeadline=Klinikum Nord\r\n";
        placeFile(zvpath::join(data.localDir(), u"ZV2X.ini"_s), ini);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVA_PROGRAM_FOLDER "/zv20language.zvw"),
                                zvpath::join(data.localDir(), u"zv20language.zvw"_s)));
    }
    TSettings settings{language};
};

TEST_F(MainWithUsers, EditUsersShowsTheUserTableModallyWithTheUsersOfTheFile) {
    // Declared before the main window, the lock is still held while that window is destroyed.
    PresenceLock mainProgram;
    ASSERT_TRUE(mainProgram.hold(data.localDir(), u"ZV20FrontEnd"_s));
    TMain main(settings, language);
    main.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(main.users().setup().usercount(), 3);
    bool wasModal = false;
    QString name;
    // The click below does not return while the modal table is open, so the look at it is
    // scheduled beforehand and runs inside the table's own event loop. done() then closes the
    // table and lets click() return. Were the table not modal, wasModal would stay false.
    QTimer::singleShot(200, &main, [&] {
        wasModal = main.users().isVisible() && main.users().isModal();
        name = main.users().Grid->item(1, Name)->text();
        main.users().done(0);
    });
    main.Button2->click();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(name, u"Ben Bauer"_s);
    main.close();
}

} // namespace
