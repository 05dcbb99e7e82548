#pragma once

#include "shared/model/gfxdata.h"
#include "shared/model/statusfile.h"
#include "shared/model/zvcc.h"
#include "shared/model/zvdevice.h"
#include "shared/render3d/glrecorder.h"
#include "shared/render3d/zvgfx300device.h"
#include "tests/support/guiapplication.h"

#include <QFile>
#include <QStringList>

#include <memory>

// The label pictures need an application for their fonts.
inline void ensureGuiApplication() { guiApplication(); }

inline zvdevice deviceRecord(uint8_t zone, uint8_t address, uint8_t typ) {
    zvdevice d{};
    d.devnr = static_cast<uint16_t>(zone << 8 | address);
    d.cc = 1;
    d.typ = typ;
    return d;
}

inline zvZone zoneRecord(uint8_t zone, uint8_t blowerdev) {
    zvZone z{};
    z.typ = 4;
    z.cc = 1;
    z.zone = zone;
    z.blowerdev = blowerdev;
    return z;
}

// A stored position (1, 2, 3) in the device colour 0x00336699 and no waypoints.
inline gfxdata placedGfx() {
    gfxdata g{};
    g.exist3d = 1;
    g.pos3dx = 10;
    g.pos3dy = 20;
    g.pos3dz = 30;
    g.gfxfarbe = 0x00336699;
    return g;
}

// How many calls of the list start with the given text.
inline int countCalls(const QStringList& list, const QString& prefix) {
    int n = 0;
    for (const QString& call : list)
        n += call.startsWith(prefix) ? 1 : 0;
    return n;
}

// Index of the first call equal to text at or after from, -1 when none.
inline qsizetype findCall(const QStringList& list, const QString& text, qsizetype from = 0) {
    return list.indexOf(text, from);
}

// True when the calls of expected appear in list in this order (others may lie between).
inline bool containsInOrder(const QStringList& list, const QStringList& expected) {
    qsizetype at = 0;
    for (const QString& call : expected) {
        at = list.indexOf(call, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

// Only the calls that name a list, in order.
inline QStringList listCompilations(const QStringList& calls) {
    QStringList names;
    for (const QString& call : calls)
        if (call.startsWith(QStringLiteral("newList ")))
            names << call.mid(8);
    return names;
}

// Both status files of a data folder for the device ids below 0x0400, every record empty but
// its id; put() overwrites one.
class StatusFixture {
  public:
    explicit StatusFixture(const QString& dbdir)
        : m_status(statusFilePath(dbdir)), m_status2(status2FilePath(dbdir)) {
        for (uint16_t id = 0; id < records; ++id) {
            zvstatus s{};
            zvstatus2 s2{};
            s.id = s2.id = id;
            put(s);
            put(s2);
        }
    }
    void put(const zvstatus& s) { write(m_status, s.id, &s, sizeof s); }
    void put(const zvstatus2& s) { write(m_status2, s.id, &s, sizeof s); }
    // A record that carries another id, as while the main program rewrites it.
    void spoil(uint16_t id) {
        zvstatus s{};
        s.id = static_cast<uint16_t>(id + 1);
        write(m_status, id, &s, sizeof s);
    }

    static constexpr uint16_t records = 0x0400;

  private:
    static void write(const QString& path, uint16_t id, const void* data, qint64 size) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || !file.seek(id * size) ||
            file.write(static_cast<const char*>(data), size) != size)
            qFatal("cannot write %s", qPrintable(path));
    }

    QString m_status;
    QString m_status2;
};
