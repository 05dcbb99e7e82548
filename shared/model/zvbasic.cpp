/*
 * Works out the three folders, names a device for the screen from its id and reads single status
 * records. setdbdir has to run before readstatus and readstatus2, which build their file path from
 * the dbdir it stores; the static functions need no folders.
 */
#include "shared/model/zvbasic.h"

#include "platform/programfolder.h"
#include "platform/publicfolder.h"
#include "platform/zvpath.h"
#include "shared/model/deviceid.h"
#include "shared/model/devicename.h"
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
    // Set even when a level is missing, so a false result does not by itself mean that localdir is
    // empty.
    m_dirs.localdir = zvpath::folder(base);
    return ok;
}

QString TZVBasic::getversion() { return QStringLiteral("V " ZELVA_VERSION); }

QString TZVBasic::getcopyright() { return QStringLiteral("2009 - 2015"); }

QString TZVBasic::meddevstring(const zvdevice& device) {
    const uint8_t address = deviceAddress(device.devnr);
    const uint8_t zone = deviceZone(device.devnr);
    if (address == broadcastAddress)
        return QStringLiteral("NC");
    // With cc 0 only zone 0 addresses other than ccAddress are numbered as buildings; ccAddress
    // itself and devices in other zones fall to the next test.
    if (device.cc == 0 && zone == 0 && address != ccAddress)
        return QStringLiteral("Bldg%1").arg(address);
    if (device.cc == 0)
        return QStringLiteral("Zelva");
    if (zone == 0 && address == ccAddress)
        return QStringLiteral("CC%1").arg(device.cc);

    // Zone 3 gives the prefix Z3, so its head reads "Z3 Root"; in zone 0 the prefix is empty and
    // the name keeps its leading space.
    const QString prefix = zone == 0 ? QString() : QStringLiteral("Z%1").arg(zone);
    if (address == guAddress)
        return prefix + QStringLiteral(" GU  ");
    if (address == zoneHeadAddress)
        return prefix + QStringLiteral(" Root");
    return prefix + u' ' + addressName(address, device.typ, device.oben);
}

ZvResult TZVBasic::readstatus(zvstatus& record) const {
    return StatusFile<zvstatus>::readOnce(statusFilePath(m_dirs.dbdir), record);
}

ZvResult TZVBasic::readstatus2(zvstatus2& record) const {
    return StatusFile<zvstatus2>::readOnce(status2FilePath(m_dirs.dbdir), record);
}
