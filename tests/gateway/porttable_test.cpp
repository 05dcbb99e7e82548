/*
 * Checks the way from the settings file to the serial lines: an ini file is written, TSettings
 * reads it, PortTable gathers the zones by COM number, and CommPorts opens lines from that table.
 * Zones naming the same port share one entry; getrepzone gives the zone that stands for them, or 0
 * for a zone without a port. The first tests look only at the table, the last ones build CommPorts
 * on it, with a pseudo-terminal where a line really has to open.
 */
#include "apps/gateway/commports.h"
#include "apps/gateway/porttable.h"
#include "shared/link/zvsettings.h"
#include "tests/support/ptypair.h"
#include "tests/support/testdatadir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct ZoneLine {
    int zone;
    int com;
};

// A settings file of an online PC whose zones name the given ports, and the table the gateway
// builds from it through the settings, as at its start.
class PortTableFromSettings : public ::testing::Test {
  protected:
    // Each zone becomes a section with a Com entry. comPorts goes under [ComPorts] as it stands,
    // so its lines need their own line ends. A COM number not named there gets a default path, as
    // COM4 gives /dev/ttyS3.
    PortTable build(const std::vector<ZoneLine>& zones, const QByteArray& comPorts = {}) {
        QByteArray ini;
        for (const ZoneLine& z : zones)
            ini += "[Zone" + QByteArray::number(z.zone) + "]\r\nCom=" + QByteArray::number(z.com) +
                   "\r\n";
        ini += "[ComPorts]\r\n" + comPorts;
        QFile file(dir.localDir() + u"ZV2X.ini"_s);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
        // Closing writes out what QFile still buffers, so the settings find the whole text.
        file.close();
        settings.initdirs();
        const properties p = settings.getproperties();
        return PortTable(p.com, [this](ComPort n) { return settings.serialportpath(n); });
    }

    TestDataDir dir;
    TSettings settings;
};

TEST_F(PortTableFromSettings, ZonesSharingAPortGoOutOnItUnderTheLastZone) {
    // Zones 3 and 7 both name COM2, so three zones make two ports. The later one, 7, becomes the
    // zone of port 0, and getrepzone(3) gives 7 as well.
    const PortTable table = build({{3, 2}, {5, 4}, {7, 2}}, "COM2=/dev/pts/91\r\n");
    ASSERT_EQ(table.count(), 2);

    struct Line {
        int com;
        uint8_t zone;
        const char* path;
        const char* label;
    };
    const Line expected[] = {{2, 7, "/dev/pts/91", "COM2: "}, {4, 5, "/dev/ttyS3", "COM4: "}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(table.comPort(portAt(k)), ComPort{uint8_t(expected[k].com)});
        EXPECT_EQ(table.portZone(portAt(k)), expected[k].zone);
        EXPECT_EQ(table.devicePath(portAt(k)), QString::fromLatin1(expected[k].path));
        EXPECT_EQ(table.portLabel(portAt(k)), QString::fromLatin1(expected[k].label));
    }

    struct Zone {
        uint8_t zone;
        uint8_t repzone;
        std::optional<PortIndex> port;
    };
    const Zone zones[] = {{3, 7, portAt(0)},    {7, 7, portAt(0)},    {5, 5, portAt(1)},
                          {4, 0, std::nullopt}, {0, 0, std::nullopt}, {255, 0, std::nullopt}};
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.zone);
        EXPECT_EQ(table.getrepzone(z.zone), z.repzone);
        EXPECT_EQ(table.portOfZone(z.zone), z.port);
    }
}

TEST_F(PortTableFromSettings, SettingsWithoutPortsGiveNoLine) {
    const PortTable table = build({});
    EXPECT_EQ(table.count(), 0);
    for (int z = 0; z < PortTable::zoneCount; ++z)
        EXPECT_EQ(table.getrepzone(uint8_t(z)), 0);
}

TEST_F(PortTableFromSettings, LinesAreSetUpForThePlantAndOnlyTheFirstThreeAskForDsr) {
    const PortTable table = build({{1, 9}, {2, 8}, {3, 7}, {4, 6}});
    ASSERT_EQ(table.count(), 4);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const CommProperties line = table.lineProperties(portAt(k));
        EXPECT_EQ(line.BaudRate, 38400);
        EXPECT_EQ(line.DataBits, TDataBits::databits8);
        EXPECT_EQ(line.Parity, TParity::no_parity);
        EXPECT_EQ(line.StopBits, TStopBits::stop1);
        EXPECT_EQ(line.Port, QFile::encodeName(table.devicePath(portAt(k))));
        EXPECT_EQ(line.DSRFlowCtl, k < 3);
    }
}

TEST_F(PortTableFromSettings, ZonesBeyondSixteenPortsGetNoneAndAreCounted) {
    std::vector<ZoneLine> zones;
    // Zones 1 to 16 take COM11 to COM26 and fill the table, so zones 17 and 18 find no room and
    // are the two counted.
    for (int z = 1; z <= 18; ++z)
        zones.push_back({z, z + 10});
    zones.push_back({40, 12}); // a port already in the table still takes more zones
    const PortTable table = build(zones);
    EXPECT_EQ(table.count(), 16);
    EXPECT_EQ(table.zonesWithoutPort(), 2);
    EXPECT_EQ(table.getrepzone(16), 16);
    EXPECT_EQ(table.getrepzone(17), 0);
    EXPECT_FALSE(table.portOfZone(18).has_value());
    // Zone 40 names COM12, the port of zone 2 (2 + 10) at index 1. As the later zone it stands for
    // both, although the table was already full.
    EXPECT_EQ(table.getrepzone(2), 40);
    EXPECT_EQ(table.portZone(portAt(1)), 40);
}

TEST_F(PortTableFromSettings, APortWithARefusedPathIsKeptButNeverOpens) {
    // A relative path would depend on the current directory; the settings refuse it.
    const PortTable table = build({{4, 3}}, "COM3=ttyUSB0\r\n");
    ASSERT_EQ(table.count(), 1);
    // The refused entry leaves an empty path, but zone 4 keeps its port, so the failure shows only
    // at openport.
    EXPECT_TRUE(table.devicePath(portAt(0)).isEmpty());
    EXPECT_EQ(table.getrepzone(4), 4);
    CommPorts ports(table);
    EXPECT_FALSE(ports.openport(portAt(0)));
    EXPECT_FALSE(ports.isportopen(portAt(0)));
}

TEST_F(PortTableFromSettings, CommPortsOpenAndCloseTheLineOfTheTable) {
    // Declared first so that it is destroyed last, after the ports that use its device.
    PtyPair line;
    const PortTable table = build({{6, 5}}, "COM5=" + line.path() + "\r\n");
    CommPorts ports(table);
    ASSERT_EQ(ports.count(), 1);
    EXPECT_FALSE(ports.isportopen(portAt(0)));
    ASSERT_TRUE(ports.openport(portAt(0)));
    EXPECT_TRUE(ports.isportopen(portAt(0)));
    EXPECT_EQ(ports.comm(portAt(0)).properties().BaudRate, 38400);
    ports.closeport(portAt(0));
    EXPECT_FALSE(ports.isportopen(portAt(0)));
    // A second close of the same port has to be harmless, and openport has to refuse an index
    // behind the last port.
    ports.closeport(portAt(0));
    EXPECT_FALSE(ports.openport(portAt(1)));
}

// The receive path waits for whole lines: each line's end reaches it at once, and the characters
// before the end are gathered rather than told one by one.
TEST_F(PortTableFromSettings, CommPortsHandOnTheirLinesAtTheLineEnd) {
    PtyPair line;
    const PortTable table = build({{6, 5}, {7, 6}}, "COM5=" + line.path() + "\r\n");
    CommPorts ports(table);
    ASSERT_EQ(ports.count(), 2);
    for (int k = 0; k < ports.count(); ++k) {
        // Neither port has been opened, so the setting must be in place from construction on, also
        // for COM6, which has no entry under [ComPorts].
        const std::optional<TCommThread::HandOn> handOn = ports.comm(portAt(k)).handOn();
        ASSERT_TRUE(handOn.has_value());
        EXPECT_EQ(handOn->character, '\r');
        EXPECT_EQ(handOn->quietTime, TCommThread::defaultQuietTime);
    }
}

} // namespace
