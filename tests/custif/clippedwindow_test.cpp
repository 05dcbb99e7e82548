/*
 * Renders the DVK interface window with long plant data from an SQLite customer database and
 * checks that none of its texts is cut off. The settings go through DravikIF.ini and ZV2X.ini into
 * DravikInterface, whose rows TDVK_Interface then draws. The test calls the timer slots itself
 * instead of waiting for them, so the window is filled before it is saved as a picture and
 * measured.
 */
#include "apps/custif/ui/dvkinterface.h"
#include "platform/presencelock.h"
#include "shared/services/inidocument.h"
#include "tests/custif/customerbackend.h"
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Three mixers of a plant with long product names, 8-digit batch numbers and times with seconds.
TEST(CustIfWindowText, EveryTextOfTheMixersGridFits) {
    pinCheckFont(guiApplication());
    TestDataDir dir;
    CustomerBackend backend(CustomerBackend::Kind::Sqlite);
    writeConnectionIni(dir.localDir(), backend.settings());
    ASSERT_TRUE(IniDocument::update(dir.localDir() + "ZV2X.ini", [&](IniDocument& ini) {
        ini.writeInteger("modul0", "mischeranz", 3);
        ini.writeString("modul0", "mischer0", "Mischer 01 Halle B");
        ini.writeString("modul0", "mischer1", "Mischer 02 Halle B");
        ini.writeString("modul0", "mischer2", "Mischer 03 Halle C");
        ini.writeString("modul0", "outdatenbank", backend.outTable());
        ini.writeString("modul0", "indatenbank", backend.inTable());
        ini.writeString("Directorys", "Datafolder", dir.dataDir());
    }));
    // The statement names no columns, so the nine values must follow the order in which
    // CustomerBackend creates them, from MISCHER_ID to DATUM_AENDERUNG.
    const QString insert =
        "INSERT INTO " + backend.outTable() + " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    backend.exec(insert, {"Mischer 01 Halle B", 47110815, "DV-20261218-0815", "A-20261218",
                          "P-100234", 12, 3, "Zement grau", "18.12.2026 10:31:52"});
    backend.exec(insert, {"Mischer 02 Halle B", 47110816, "DV-20261218-0816", "A-20261219",
                          "P-100235", 7, 1, "Kalkhydrat fein", "18.12.2026 23:59:58"});
    PresenceLock frontEnd;
    ASSERT_TRUE(frontEnd.hold(dir.localDir(), "ZV20FrontEnd"));

    DravikInterface logic(dir.localDir());
    TDVK_Interface window(logic);
    window.show();
    // Booting takes two ticks; the exchange tick after them fills the grid.
    window.BootTimer();
    window.BootTimer();
    window.Timer1Timer();
    QCoreApplication::processEvents();

    // Saving a picture does not create its folder, so the folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(SCREENSHOT_FOLDER));
    EXPECT_TRUE(window.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/clip_dvkinterface.png")));
    const auto clipped = clippedTexts(window);
    EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
}

} // namespace
