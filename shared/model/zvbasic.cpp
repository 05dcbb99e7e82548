#include "shared/model/zvbasic.h"

#include "platform/programfolder.h"
#include "platform/publicfolder.h"
#include "platform/zvpath.h"
#include "shared/model/statusfile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// One level below base; created when missing (not recursively, so a missing base stays missing).
bool ensureLevel(const QString& path) {
    if (QFileInfo(path).isDir())
        return true;
    return QDir().mkdir(path);
}

} // namespace

bool TZVBasic::setdbdir(const QString& dbdir) {
    m_dirs.dbdir = dbdir;
    m_dirs.progdir = programFolder();

    QString base = publicDocumentsFolder();
    if (base.isEmpty()) {
        m_dirs.localdir.clear();
        return false;
    }
    bool ok = true;
    if (QFileInfo(base).isDir()) {
        base = zvpath::join(base, QStringLiteral("Velmora"));
        ok = ensureLevel(base);
    } else {
        ok = false;
    }
    base = zvpath::join(base, QStringLiteral("Zelva2x"));
    if (!ensureLevel(base))
        ok = false;
    m_dirs.localdir = zvpath::folder(base);
    return ok;
}

QString TZVBasic::getversion() {
    constexpr int major = 2;
    constexpr int minor = 13;
    return QStringLiteral("V %1.%2.1.1").arg(major).arg(minor);
}

QString TZVBasic::getcopyright() { return QStringLiteral("2009 - 2015"); }

QString TZVBasic::meddevstring(const zvdevice& device) {
    const int address = device.devnr & 0xFF;
    const int zone = device.devnr >> 8;
    if (address == 255)
        return QStringLiteral("NC");
    if (device.cc == 0 && zone == 0 && address != 0)
        return QStringLiteral("Bldg%1").arg(address);
    if (device.cc == 0)
        return QStringLiteral("Zelva");
    if (zone == 0 && address == 0)
        return QStringLiteral("CC%1").arg(device.cc);

    const QString prefix = zone == 0 ? QString() : QStringLiteral("Z%1").arg(zone);
    if (address == 253)
        return prefix + QStringLiteral(" GU  ");
    if (address == 254)
        return prefix + QStringLiteral(" Root");
    if (address & 0x80)
        return prefix + QStringLiteral(" W%1").arg(address & 0x7F);
    const bool tubeStation =
        (device.typ >= 35 && device.typ <= 37) || (device.typ == 39 && device.oben == 0);
    return prefix + (tubeStation ? QStringLiteral(" T%1") : QStringLiteral(" S%1")).arg(address);
}

ZvResult TZVBasic::readstatus(zvstatus& record) const {
    return StatusFile<zvstatus>::readOnce(statusFilePath(m_dirs.dbdir), record);
}

ZvResult TZVBasic::readstatus2(zvstatus2& record) const {
    return StatusFile<zvstatus2>::readOnce(status2FilePath(m_dirs.dbdir), record);
}
