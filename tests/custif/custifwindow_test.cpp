/*
 * Takes the DVK interface window through its whole life: boot, one exchange with the customer
 * database and the end after the main program is gone. The fixture prepares an SQLite database
 * with one batch, the settings files and a held presence lock that stands for the running main
 * program. The test calls the timer slots directly, which makes the number of ticks exact and
 * independent of real time, and reads the results from the window's widgets.
 */
#include "apps/custif/ui/dvkinterface.h"
#include "platform/presencelock.h"
#include "shared/link/presencenames.h"
#include "shared/plant/exchangefiles.h"
#include "shared/services/inidocument.h"
#include "tests/custif/customerbackend.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

namespace xf = exchangefiles;

namespace {

// The function returns void because ASSERT_TRUE needs that; a failure is recorded and the calling
// test continues.
void saveScreenshot(QWidget& window, const QString& name) {
    QDir().mkpath(SCREENSHOT_FOLDER);
    ASSERT_TRUE(window.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name));
}

class CustIfWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Widgets need an application object, so it has to exist before a test builds its window.
        guiApplication();
        backend = std::make_unique<CustomerBackend>(CustomerBackend::Kind::Sqlite);
        writeConnectionIni(dir.localDir(), backend->settings());
        ASSERT_TRUE(IniDocument::update(dir.localDir() + "ZV2X.ini", [&](IniDocument& ini) {
            ini.writeInteger("modul0", "mischeranz", 3);
            ini.writeString("modul0", "mischer0", "M1");
            ini.writeString("modul0", "mischer1", "M2");
            ini.writeString("modul0", "outdatenbank", backend->outTable());
            ini.writeString("modul0", "indatenbank", backend->inTable());
            ini.writeString("Directorys", "Datafolder", dir.dataDir());
        }));
        // Only M1 gets a batch. M2 has a name but no row, and the third mixer has not even a name.
        backend->exec(
            "INSERT INTO " + backend->outTable() + " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {"M1", 4711, "DV-0815", "A-7", "P1", 3, 0, "Zement grau", "06.03.2024 08:30:15"});
        ASSERT_TRUE(frontEnd.hold(dir.localDir(), presence::title(presence::mainProgram)));
    }
    TestDataDir dir;
    std::unique_ptr<CustomerBackend> backend;
    PresenceLock frontEnd;
};

} // namespace

TEST_F(CustIfWindowTest, ShowsMixersConnectionAndErrorLine) {
    DravikInterface logic(dir.localDir());
    TDVK_Interface window(logic);
    window.show();
    auto* grid = window.findChild<QTableWidget*>();
    ASSERT_TRUE(grid);
    // Row 0 holds the titles, so the mixer with index i stands in row i + 1: M1 in row 1 and the
    // unnamed third one in row 3.
    EXPECT_EQ(grid->rowCount(), 257);
    EXPECT_EQ(grid->columnCount(), 10);
    EXPECT_EQ(grid->item(0, 2)->text(), "Dravik Char.nr.");
    EXPECT_EQ(grid->item(0, 8)->text(), "Datum/Zeit");
    EXPECT_EQ(grid->columnWidth(5), 140);

    window.BootTimer();
    EXPECT_TRUE(window.bootTimer().isActive());
    // The first boot tick leaves the boot timer running; the second one stops it and starts the
    // exchange timer.
    window.BootTimer();
    EXPECT_FALSE(window.bootTimer().isActive());
    EXPECT_TRUE(window.exchangeTimer().isActive());

    QString error;
    // The request is written before the tick, so the same tick that fills the grid also has to
    // deal with it.
    ASSERT_TRUE(xf::writeSampleRequest(xf::inFilePath(dir.localDir()), 0x0042,
                                       QDateTime::currentDateTime(), &error));
    window.Timer1Timer();
    EXPECT_EQ(grid->item(1, 0)->text(), "M1");
    EXPECT_EQ(grid->item(1, 7)->text(), "Zement grau");
    EXPECT_EQ(grid->item(3, 0)->text(), "---");
    EXPECT_TRUE(grid->item(3, 1)->text().isEmpty());
    EXPECT_TRUE(window.findChild<QRadioButton*>()->isChecked());
    // Bottle 0042 is missing from the bottle list: shown, not booked.
    EXPECT_TRUE(window.findChild<QLineEdit*>()->text().startsWith("Probe 0042"));
    saveScreenshot(window, "dvkinterface.png");

    QList<int> exitCodes;
    QObject::connect(&window, &TDVK_Interface::finished,
                     [&exitCodes](int code) { exitCodes.append(code); });
    // Releasing the lock looks like the end of the main program. Ticks 1 to 4 without it must not
    // close the window; the fifth reports exit code 0 exactly once and stops the exchange timer.
    frontEnd.release();
    for (int tick = 1; tick <= 4; ++tick) {
        window.Timer1Timer();
        EXPECT_TRUE(exitCodes.isEmpty()) << "tick " << tick;
    }
    window.Timer1Timer();
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_FALSE(window.exchangeTimer().isActive());
}
