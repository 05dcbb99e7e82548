/*
 * Checks the gateway's line window, its main window and the text of the send statistics. The
 * fixture hands the window functions that read the fixture's own members, so a test changes a
 * member, calls refresh() and compares what the grid or the bar shows. Key presses are delivered
 * straight to the grid, and the statistics text is caught in a list instead of being displayed.
 * Placement is written to an ini file in the test's data folder and read back by a second window.
 */
#include "apps/gateway/sendstatistics.h"
#include "apps/gateway/ui/bivexfront.h"
#include "apps/gateway/ui/bivexmain.h"
#include "platform/zvpath.h"
#include "shared/model/zvbasic.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

struct StatisticsCase {
    SendCounters counters;
    const char* text;
};

TEST(SendStatistics, TextFollowsTheCounters) {
    // With nothing sent there is no rate to work out, so the short text appears even after 5
    // failures. The rate is cut, not rounded: 3 x 100 / 200 is 1.5 and shows as 1%. In the last
    // case 3000000000 x 100 is 300000000000, far above the 32-bit limit of 4294967295, and divided
    // by 4000000000 gives 75.
    const StatisticsCase cases[] = {
        {{0, 0}, "CAN send: 0"},
        {{0, 5}, "CAN send: 0"},
        {{200, 3}, "CAN send: 200 CAN fail: 3 rate: 1%"},
        {{3, 3}, "CAN send: 3 CAN fail: 3 rate: 100%"},
        {{7, 0}, "CAN send: 7 CAN fail: 0 rate: 0%"},
        // failed x 100 does not fit 32 bits here.
        {{4000000000u, 3000000000u}, "CAN send: 4000000000 CAN fail: 3000000000 rate: 75%"},
    };
    for (const StatisticsCase& c : cases)
        EXPECT_EQ(sendstatistics(c.counters), QString::fromLatin1(c.text))
            << c.counters.sent << " " << c.counters.failed;
}

// A key as the user types it while the grid has the focus.
void press(QWidget& target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Only E carries a text, upper case with any modifier and lower case without, so a handler may
    // look at the key or at the text.
    QKeyEvent event(QEvent::KeyPress, key, modifiers,
                    key == Qt::Key_E ? QString(modifiers ? u'E' : u'e') : QString());
    // Delivered before the call returns and without regard to the real focus, so the tests do not
    // depend on a window manager.
    QCoreApplication::sendEvent(&target, &event);
}

GatewayPortView portView(const char* label, uint8_t zone, bool open, uint16_t rate,
                         GatewayPortView::Status status, const char* errorText = "") {
    GatewayPortView view;
    view.label = QString::fromLatin1(label);
    view.zone = zone;
    view.open = open;
    view.rate = rate;
    view.status = status;
    view.errorText = QString::fromLatin1(errorText);
    return view;
}

class FrontWindow : public ::testing::Test {
  protected:
    // The front member is a widget, so the application must exist before the fixture object is
    // made.
    static void SetUpTestSuite() { pinCheckFont(guiApplication()); }

    void SetUp() override {
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
        ASSERT_TRUE(language.isloaded());
        // The file name is set for the class, not for one window, so TBivexMain in the tests below
        // uses the same file.
        TFormIni::setfilename(zvpath::join(data.localDir(), QStringLiteral("ZV20Bivex.ini")));
        using Status = GatewayPortView::Status;
        // One line for each case the grid words differently: alive, probe on an open line, probe
        // on a closed line, and an error with its own text.
        ports = {
            portView("COM1: ", 1, true, 12, Status::Alive),
            portView("COM2: ", 3, true, 0, Status::ProbeOpen),
            portView("COM5: ", 4, false, 0, Status::ProbeClosed),
            portView("COM7: ", 6, true, 2, Status::Error, "Framing error"),
        };
        front.setStatisticsShower([this](const QString& text) { shown.append(text); });
    }

    QString cell(int row, int column) const { return front.grid().item(row, column)->text(); }
    QString text(int number) const { return language.gettext(number); }

    TestDataDir data;
    TLanguage& language = TLanguage::instance();
    std::vector<GatewayPortView> ports;
    SendCounters counters{200, 3};
    QStringList shown;
    bool writable = true;
    // The lambdas read the members at each call, so a changed member shows at the next refresh.
    // Declared last, the window is destroyed before the members its lambdas use.
    TBivexFront front{BivexFrontSource{[this] { return ports; }, [this] { return counters; },
                                       [this] { return writable; }},
                      TLanguage::instance()};
};

// The window was made before the fixture loaded the language: showing it takes the new texts.
TEST_F(FrontWindow, StartsHiddenAndTakesCaptionAndHeadersWhenShown) {
    EXPECT_FALSE(front.isVisible());
    front.show();
    EXPECT_EQ(front.windowTitle(), text(42) + u' ' + TZVBasic::getversion());
    // Text numbers in column order, one for each of the grid's columns.
    const int headers[] = {37, 36, 41, 40, 39};
    for (int column = 0; column < TBivexFront::gridColumns; ++column)
        EXPECT_EQ(front.grid().horizontalHeaderItem(column)->text(), text(headers[column]));
}

TEST_F(FrontWindow, FillsOneRowPerLineAndHidesTheFreeOnes) {
    front.refresh();
    // Text 47 stands for an open line and 48 for a closed one. The last column is a language text
    // for the known states, but an error's own text is shown as it is.
    const QString rows[][TBivexFront::gridColumns] = {
        {"COM1: ", "1", text(47), "12", text(11)},
        {"COM2: ", "3", text(47), "0", text(44)},
        {"COM5: ", "4", text(48), "0", text(43)},
        {"COM7: ", "6", text(47), "2", "Framing error"},
    };
    for (int row = 0; row < 4; ++row) {
        EXPECT_FALSE(front.grid().isRowHidden(row)) << row;
        for (int column = 0; column < TBivexFront::gridColumns; ++column)
            EXPECT_EQ(cell(row, column), rows[row][column]) << row << "," << column;
    }
    // The grid keeps its fixed number of rows; those without a line are hidden, not removed.
    for (int row = 4; row < TBivexFront::gridRows; ++row)
        EXPECT_TRUE(front.grid().isRowHidden(row)) << row;

    // With one line fewer, row 3 has to be hidden again, although it was filled by the refresh
    // before.
    ports.pop_back();
    ports[0].rate = 40;
    front.refresh();
    EXPECT_EQ(cell(0, 3), "40");
    EXPECT_TRUE(front.grid().isRowHidden(3));
}

TEST_F(FrontWindow, RowColoursFollowTheLineState) {
    using Status = GatewayPortView::Status;
    // This line is alive but closed: the closed state wins over the status, so row 4 must not be
    // green.
    ports.push_back(portView("COM8: ", 7, false, 0, Status::Alive));
    ports.push_back(portView("COM9: ", 8, true, 0, Status::None));
    front.refresh();
    // Returns the first colour of the gradient in the state column, or an invalid colour if the
    // cell has no gradient. The second colour is not checked here.
    const auto from = [this](int row) {
        const QGradient* gradient = front.grid().item(row, 2)->background().gradient();
        return gradient ? gradient->stops().front().second : QColor();
    };
    EXPECT_EQ(from(0), QColor(0, 0xB0, 0));    // open and alive: greens
    EXPECT_EQ(from(1), QColor(0xFF, 0xC0, 0)); // probe on an open line: orange to yellow
    EXPECT_EQ(from(2), QColor(0xD0, 0, 0));    // probe on a closed line: reds
    EXPECT_EQ(from(3), QColor(0xFF, 0xC0, 0)); // error text: orange to yellow
    EXPECT_EQ(from(4), QColor(0xFF, 0xC0, 0)); // closed: orange to yellow
    EXPECT_FALSE(from(5).isValid());           // not looked at yet
}

TEST_F(FrontWindow, EscapeHidesAndTellsTheGateway) {
    int closed = 0;
    QObject::connect(&front, &TBivexFront::closedByUser, [&closed] { ++closed; });
    front.show();
    ASSERT_TRUE(front.isVisible());
    // The grid holds the focus; the form sees the key first.
    press(front.grid(), Qt::Key_Escape);
    EXPECT_FALSE(front.isVisible());
    EXPECT_EQ(closed, 1);
}

TEST_F(FrontWindow, ShiftEShowsTheSendStatisticsPlainEDoesNot) {
    front.show();
    // The plain key goes first, while the list is still empty, so a wrong reaction to it cannot be
    // mistaken for the one to Shift+E.
    press(front.grid(), Qt::Key_E);
    EXPECT_TRUE(shown.isEmpty());
    press(front.grid(), Qt::Key_E, Qt::ShiftModifier);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front(), "CAN send: 200 CAN fail: 3 rate: 1%");
    EXPECT_TRUE(front.isVisible());
}

TEST_F(FrontWindow, PlacementDefaultsAndIsKeptInTheGatewaysFile) {
    front.show();
    // Nothing has been saved yet, so these are the built-in sizes.
    EXPECT_EQ(front.geometry().size(), QSize(497, 367));
    EXPECT_EQ(front.grid().columnWidth(0), 50);
    EXPECT_EQ(front.grid().columnWidth(1), 40);
    EXPECT_EQ(front.grid().columnWidth(2), 55);
    EXPECT_EQ(front.grid().columnWidth(3), 55);

    front.setGeometry(120, 140, 600, 400);
    front.savePlacement();
    QFile file(zvpath::join(data.localDir(), QStringLiteral("ZV20Bivex.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("[BivexFront]"));

    // A second window made from the same file stands for the next program start. It gets no
    // function for the writable state, so showing it has to work without one.
    TBivexFront again{BivexFrontSource{[this] { return ports; }, [this] { return counters; }, {}},
                      TLanguage::instance()};
    again.show();
    // Only the size is compared here; the main window's test below compares the position as well.
    EXPECT_EQ(again.geometry().size(), QSize(600, 400));
}

TEST_F(FrontWindow, TheMainWindowKeepsItsPlacementInItsOwnSection) {
    TBivexMain main;
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Bivex"));
    main.setGeometry(210, 230, 593, 161);
    main.savePlacement();
    QFile file(zvpath::join(data.localDir(), QStringLiteral("ZV20Bivex.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("[BivexMain]"));

    TBivexMain again;
    // The main window is not shown in this test, so its placement is read back by an explicit
    // call.
    again.restorePlacement();
    EXPECT_EQ(again.geometry(), QRect(210, 230, 593, 161));
}

// Records are lost while the shared data folder cannot be written: the window says so above the
// lines, in a dead line's colours, until writes succeed again.
TEST_F(FrontWindow, ABarSaysTheDataFolderCannotBeWrittenForAsLongAsThatLasts) {
    front.show();
    EXPECT_FALSE(front.dataFolderBar().isVisible());

    writable = false;
    front.refresh();
    ASSERT_TRUE(front.dataFolderBar().isVisible());
    EXPECT_EQ(front.dataFolderBar().text(), text(38));
    // The width the text asks for must fit into the window at its default size.
    EXPECT_LE(front.dataFolderBar().sizeHint().width(), front.width()) << "the text does not fit";
    const QImage bar = front.dataFolderBar().grab().toImage();
    // Samples the gradient near both ends at half height, a few pixels in from the edge. The left
    // end must match exactly; at the right end full red without green is enough, as blue is not
    // checked.
    const QColor left = bar.pixelColor(2, bar.height() / 2);
    const QColor right = bar.pixelColor(bar.width() - 3, bar.height() / 2);
    EXPECT_EQ(left, QColor(0xD0, 0, 0)) << left.name().toStdString();
    EXPECT_EQ(right.red(), 0xFF) << right.name().toStdString();
    EXPECT_EQ(right.green(), 0);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER)));
    front.refresh();
    EXPECT_TRUE(front.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/bivexfront_datafolder.png")));

    // The bar follows the state at each refresh and needs no action by the user to go away.
    writable = true;
    front.refresh();
    EXPECT_FALSE(front.dataFolderBar().isVisible());
}

TEST_F(FrontWindow, ScreenshotWithEveryTextWhole) {
    front.refresh();
    front.show();
    // Lets pending layout and paint events run, so that the picture and the check for clipped
    // texts see the final sizes.
    QCoreApplication::processEvents();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER)));
    EXPECT_TRUE(front.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/bivexfront.png")));
    // An empty list means that no text is cut off; otherwise the message describes the ones that
    // are.
    const auto clipped = clippedTexts(front);
    EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
}

} // namespace
