/*
 * Resolves a serial port number to a device path through a table indexed by that number. The table
 * is filled with the defaults first and then overwritten by the keys found in the settings.
 * serialPortPath loads the settings file anew on each call, so a changed entry takes effect at the
 * next call.
 */
#include "shared/link/serialportname.h"

#include "shared/link/settingsfiles.h"
#include "shared/link/settingslog.h"
#include "shared/services/inidocument.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString portSection = QStringLiteral("ComPorts");

// Port 1 gives /dev/ttyS0, since the devices count from 0.
QString defaultPath(int number) { return QStringLiteral("/dev/ttyS%1").arg(number - 1); }

} // namespace

SerialPortNames::SerialPortNames() {
    for (int number = 1; number < int(m_paths.size()); ++number)
        m_paths[number] = defaultPath(number);
}

SerialPortNames::SerialPortNames(const IniDocument& settings) : SerialPortNames() {
    for (int number = 1; number < int(m_paths.size()); ++number) {
        const QString key = QStringLiteral("COM%1").arg(number);
        const QString value = settings.readString(portSection, key, QString());
        if (value.isEmpty())
            continue;
        if (!QDir::isAbsolutePath(value)) {
            qCWarning(lcSettings).noquote()
                << QStringLiteral("[%1] %2=%3 is not a full path; the port is not opened.")
                       .arg(portSection, key, value);
            // The default must go too, or the port would open a device other than the one
            // configured.
            m_paths[number].clear();
            continue;
        }
        m_paths[number] = value;
    }
}

// The number is cast to 8 bits, so it cannot exceed the table's last index, 255; entry 0 is never
// filled.
QString SerialPortNames::path(ComPort port) const { return m_paths[static_cast<uint8_t>(port)]; }

QString serialPortPath(const QString& localdir, ComPort port) {
    const QString file = settingsfiles::settingsPath(localdir);
    if (file.isEmpty())
        return {};
    IniDocument settings;
    // A failed open counts as an error only when the file exists; without a file the empty
    // document leaves each port at its default.
    if (!settings.open(file) && QFileInfo::exists(file)) {
        // The defaults could name another device than the one configured.
        qCWarning(lcSettings).noquote() << QStringLiteral("Serial port %1 is not opened: %2")
                                               .arg(static_cast<uint8_t>(port))
                                               .arg(settings.errorString());
        return {};
    }
    return SerialPortNames(settings).path(port);
}
