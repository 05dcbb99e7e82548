/*
 * Checks what the history program keeps in its ini document and the arguments it builds for the
 * monitor. Settings pass through readhistorysettings() and writehistorysettings() on an
 * IniDocument in memory, with defaults where nothing was stored.
 */
#include "apps/history/columnoptions.h"
#include "apps/history/monitorstart.h"
#include "shared/services/inidocument.h"

#include <gtest/gtest.h>

namespace {

TEST(HistorySettings, FirstStartTakesTheBuiltInLayout) {
    IniDocument ini;
    const HistorySettings s = readhistorysettings(ini);
    EXPECT_FALSE(s.exists);
    EXPECT_EQ(s.columns.getwidth(6), 150);
    EXPECT_TRUE(s.columns.getenabled(6));
    EXPECT_EQ(s.panelwidth, HistorySettings::designPanelWidth);
    EXPECT_EQ(s.zoneheight, 200);
    EXPECT_FALSE(s.autoupdate || s.longevent || s.filter);
}

TEST(HistorySettings, RoundTripThroughTheIniDocument) {
    HistorySettings s;
    s.columns.setdefaults();
    s.columns.setwidth(6, 222);
    s.columns.setenabled(7, false);
    s.panelwidth = 640;
    s.zoneheight = 90;
    s.autoupdate = true;
    s.filter = true;
    IniDocument ini;
    writehistorysettings(ini, s);
    const HistorySettings back = readhistorysettings(ini);
    EXPECT_TRUE(back.exists);
    EXPECT_EQ(back.columns.getwidth(6), 222);
    EXPECT_FALSE(back.columns.getenabled(7));
    // Switching a column off keeps its width of 55 for when it is switched on again; only the
    // applied width drops to 0.
    EXPECT_EQ(back.columns.getwidth(7), 55);
    EXPECT_EQ(back.columns.appliedwidth(7), 0);
    EXPECT_EQ(back.panelwidth, 640);
    EXPECT_EQ(back.zoneheight, 90);
    EXPECT_TRUE(back.autoupdate);
    EXPECT_FALSE(back.longevent);
    EXPECT_TRUE(back.filter);
}

TEST(HistorySettings, SizesOfZeroBecomeOne) {
    IniDocument ini;
    // This entry marks the settings as stored.
    ini.writeBool(QStringLiteral("exists"), QStringLiteral("exists"), true);
    ini.writeInteger(QStringLiteral("Grid1"), QStringLiteral("Width"), 0);
    ini.writeInteger(QStringLiteral("Grid2"), QStringLiteral("Height"), 0);
    const HistorySettings s = readhistorysettings(ini);
    EXPECT_EQ(s.panelwidth, 1);
    EXPECT_EQ(s.zoneheight, 1);
    // No width was stored for column 3, so it falls back to 20.
    EXPECT_EQ(s.columns.getwidth(3), 20);
}

TEST(MonitorStart, ArgumentsFromTheRecordItself) {
    transport t{};
    t.ownoffset = 108;
    t.lasttime = 45000.123456789;
    t.sendstation = 0x0C05;
    const QStringList args = monitorarguments(t);
    ASSERT_EQ(args.size(), 3);
    EXPECT_EQ(args[0], QStringLiteral("time"));
    // The time has to survive the trip through text without losing a digit, and with a point as
    // decimal sign.
    EXPECT_EQ(args[1].toDouble(), double{t.lasttime});
    EXPECT_TRUE(args[1].contains(u'.'));
    // The zone is the high byte of the station: 0x0C is 12.
    EXPECT_EQ(args[2], QStringLiteral("Z12"));
    t.lasttime = 0;
    // Without a time there is nothing to show, so no arguments are built.
    EXPECT_TRUE(monitorarguments(t).isEmpty());
}

} // namespace
