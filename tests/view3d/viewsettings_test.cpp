// "ZV20Panora.ini": the nine options and the default view, written and read back.
#include "apps/view3d/viewsettingsfile.h"
#include "shared/services/inidocument.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Checks the view settings file by saving through it and looking at the raw text, or by writing
// raw keys and loading them back. Each test gets its own fixture, so the settings start out
// missing until the test saves or writes something. The options and the default view share one
// file but are loaded by separate calls, and a load fills gaps from the ViewState it is given.
class Settings : public ::testing::Test {
  protected:
    // Gives an empty string when the file cannot be opened, so a check that a key is absent means
    // something only after a successful save has been asserted.
    QString ini() const {
        QFile f(file.path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A failed ASSERT here leaves only this helper, not the calling test.
    void writeKeys(const std::vector<std::pair<const char*, const char*>>& keys) {
        IniDocument doc;
        doc.open(file.path());
        for (const auto& [key, value] : keys)
            doc.writeString(QStringLiteral("Options"), QString::fromLatin1(key),
                            QString::fromLatin1(value));
        ASSERT_TRUE(doc.save());
    }

    // Must stay declared before the settings file, whose initializer takes its path from this
    // folder.
    TestDataDir dir;
    ViewSettingsFile file{dir.localDir()};
};

// The eye x of -0.55 is -5.5 tenths and is stored as -5, not -6, while the zoom 1.2345 becomes
// 1235. The centre keys come from the ViewState defaults, as the test sets no centre.
TEST_F(Settings, DefaultViewIsWrittenInTenthsAndThousandths) {
    ViewState view;
    view.eye = {-0.55, 8.0, 2.5};
    view.zoom = 1.2345;
    ASSERT_TRUE(file.SaveDefaultView(view));
    const QString text = ini();
    EXPECT_TRUE(text.contains(QStringLiteral("defviewx=-5"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("defviewy=80")));
    EXPECT_TRUE(text.contains(QStringLiteral("defviewz=25")));
    EXPECT_TRUE(text.contains(QStringLiteral("defcentery=60")));
    EXPECT_TRUE(text.contains(QStringLiteral("defcenterz=14")));
    EXPECT_TRUE(text.contains(QStringLiteral("zoom=1235")));
}

TEST_F(Settings, DefaultViewRoundTrip) {
    ViewState stored;
    stored.eye = {1.5, -2.0, 3.3};
    stored.centre = {1.0, -4.0, 0.7};
    stored.zoom = 2.5;
    ASSERT_TRUE(file.SaveDefaultView(stored));
    const auto loaded = file.LoadDefaultView(ViewState{});
    ASSERT_TRUE(loaded);
    EXPECT_NEAR(loaded->eye.x, 1.5, 1e-9);
    EXPECT_NEAR(loaded->eye.y, -2.0, 1e-9);
    EXPECT_NEAR(loaded->eye.z, 3.3, 1e-9);
    EXPECT_NEAR(loaded->centre.x, 1.0, 1e-9);
    EXPECT_NEAR(loaded->centre.y, -4.0, 1e-9);
    EXPECT_NEAR(loaded->centre.z, 0.7, 1e-9);
    EXPECT_NEAR(loaded->zoom, 2.5, 1e-9);
}

TEST_F(Settings, MissingFileGivesNoDefaultViewAndKeepsTheOptions) {
    ViewState view;
    view.step = 33;
    EXPECT_FALSE(file.LoadDefaultView(view));
    EXPECT_FALSE(file.LoadOptions(view));
    EXPECT_EQ(view.step, 33);
}

// One key is enough for a view to be returned: 12 tenths give 1.2, and the rest comes from the
// view passed in.
TEST_F(Settings, MissingKeysKeepTheCurrentValues) {
    writeKeys({{"defviewx", "12"}});
    ViewState view;
    const auto loaded = file.LoadDefaultView(view);
    ASSERT_TRUE(loaded);
    EXPECT_NEAR(loaded->eye.x, 1.2, 1e-9);
    EXPECT_NEAR(loaded->eye.y, 8.0, 1e-9);
    EXPECT_NEAR(loaded->zoom, 1.0, 1e-9);
}

TEST_F(Settings, OptionsRoundTripWithoutTheDefaultView) {
    ViewState view;
    view.parallel = false;
    view.softmove = true;
    view.grid = false;
    view.axis = false;
    view.bcolor = 0x123456;
    view.step = 25;
    view.floorBMP = false;
    view.autozoom = 3;
    view.nav2d = true;
    ASSERT_TRUE(file.SaveOptions(view, false));
    const QString text = ini();
    EXPECT_FALSE(text.contains(QStringLiteral("defviewx"))) << "only the nine option keys";
    EXPECT_TRUE(text.contains(QStringLiteral("nav2d=True")));
    EXPECT_TRUE(text.contains(QStringLiteral("parallel=False")));
    EXPECT_TRUE(text.contains(QStringLiteral("bcolor=1193046")));
    ViewState loaded;
    ASSERT_TRUE(file.LoadOptions(loaded));
    // Compares the whole state; the eye, centre and zoom match because both objects still hold
    // their defaults.
    EXPECT_EQ(loaded, view);

    ASSERT_TRUE(file.SaveOptions(view, true));
    EXPECT_TRUE(ini().contains(QStringLiteral("defviewx")));
}

TEST_F(Settings, OutOfRangeValuesAreClamped) {
    struct Case {
        const char* step;
        const char* autozoom;
        const char* zoom;
        int32_t wantStep;
        int32_t wantAutozoom;
        double wantZoom;
    } cases[] = {{"0", "-1", "100", 1, 0, 0.2},
                 {"-5", "9", "0", 1, 4, 0.2},
                 {"500", "4", "99999", 100, 4, 15.0},
                 {"100", "0", "200", 100, 0, 0.2},
                 {"1", "2", "15000", 1, 2, 15.0}};
    for (const Case& c : cases) {
        // All three keys are rewritten for each row, so no value carries over from the row before.
        writeKeys({{"step", c.step}, {"autozoom", c.autozoom}, {"zoom", c.zoom}});
        ViewState view;
        CapturedWarnings warnings("zelva.view3d");
        ASSERT_TRUE(file.LoadOptions(view));
        EXPECT_EQ(view.step, c.wantStep) << c.step;
        EXPECT_EQ(view.autozoom, c.wantAutozoom) << c.autozoom;
        // The zoom is read with the default view, in thousandths: 100 would be 0.1 and is raised
        // to 0.2, while 200 sits exactly on the lower limit.
        const auto def = file.LoadDefaultView(view);
        ASSERT_TRUE(def);
        EXPECT_NEAR(def->zoom, c.wantZoom, 1e-9) << c.zoom;
    }
}

} // namespace
