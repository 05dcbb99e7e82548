/*
 * Checks how a COM port number becomes a device path. A [ComPorts] key in the settings file
 * decides first, and a port without one falls back to the Linux serial ports. An empty path means
 * that nothing may be opened.
 */
#include "shared/link/serialportname.h"

#include "tests/link/settingsdir.h"
#include "tests/support/capturedwarnings.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// COM ports count from 1 and the Linux devices from 0, so port 16 is ttyS15.
TEST(SerialPortNames, PortsWithoutAKeyAreTheLinuxSerialPorts) {
    const SerialPortNames names;
    EXPECT_EQ(names.path(ComPort{1}), u"/dev/ttyS0"_s);
    EXPECT_EQ(names.path(ComPort{16}), u"/dev/ttyS15"_s);
    EXPECT_EQ(names.path(ComPort{255}), u"/dev/ttyS254"_s);
    EXPECT_EQ(names.path(noComPort), QString());
}

TEST(SerialPortNames, ComPortsSectionOfTheSettingsFileNamesTheDevice) {
    SettingsDir pc;
    pc.writeIni({u"[ComPorts]"_s, u"COM3=/dev/pts/7"_s, u"COM255=/dev/ttyUSB1"_s, u"COM4="_s,
                 u"COM0=/dev/null"_s});
    // An empty value, as for COM4, counts as no key and gives the default ttyS3. Port 0 stays
    // without a path even though the file has a key for it.
    const struct {
        int port;
        QString path;
    } cases[] = {{3, u"/dev/pts/7"_s},
                 {255, u"/dev/ttyUSB1"_s},
                 {4, u"/dev/ttyS3"_s},
                 {1, u"/dev/ttyS0"_s},
                 {0, QString()}};
    for (const auto& c : cases)
        EXPECT_EQ(serialPortPath(pc.dir.localDir(), ComPort{uint8_t(c.port)}), c.path) << c.port;
}

TEST(SerialPortNames, PathThatIsNotAFullPathIsRefused) {
    SettingsDir pc;
    pc.writeIni({u"[ComPorts]"_s, u"COM2=ttyUSB0"_s});
    const CapturedWarnings warnings("zelva.settings");
    EXPECT_EQ(serialPortPath(pc.dir.localDir(), ComPort{2}), QString());
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages().first().contains(u"COM2=ttyUSB0"_s));
}

TEST(SerialPortNames, MissingSettingsFileGivesDefaults) {
    SettingsDir pc;
    EXPECT_EQ(serialPortPath(pc.dir.localDir(), ComPort{2}), u"/dev/ttyS1"_s);
}

// Unlike a missing file, one that cannot be read gives no default, since it might have named
// another device.
TEST(SerialPortNames, UnreadableSettingsFileOpensNothing) {
    SettingsDir pc;
    ASSERT_TRUE(QDir().mkpath(pc.iniPath())); // a folder where the file should be
    const CapturedWarnings warnings("zelva.settings");
    EXPECT_EQ(serialPortPath(pc.dir.localDir(), ComPort{2}), QString());
    EXPECT_EQ(warnings.messages().size(), 1);
}

TEST(SerialPortNames, UnknownLocalDirectoryOpensNothing) {
    EXPECT_EQ(serialPortPath(QString(), ComPort{2}), QString());
}

} // namespace
