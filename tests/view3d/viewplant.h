#pragma once

#include "shared/link/settingsfiles.h"
#include "shared/link/setupccrecords.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupgfxrecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/systemsetupfile.h"
#include "shared/model/statusfile.h"
#include "shared/services/inidocument.h"
#include "tests/support/testdatadir.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace viewtest {

// One node of a prepared setup: a zone (typ 4) or a device, with its 3D position in scene units.
struct Node {
    uint8_t zone;
    uint8_t address;
    uint8_t typ;
    uint8_t devbefore = 255;
    uint8_t dir = 0;
    double x = 0;
    double y = 0;
    double z = 1;
    uint8_t fahrroutine = 0;
    // The device's own label name; empty for the label made from its address.
    QString name{};
};

inline gfxdata gfxAt(double x, double y, double z) {
    gfxdata g{};
    g.exist3d = 1;
    g.pos3dx = static_cast<int32_t>(x * 10);
    g.pos3dy = static_cast<int32_t>(y * 10);
    g.pos3dz = static_cast<int32_t>(z * 10);
    g.tagposx = -2;
    g.tagposz = 2;
    g.gfxfarbe = 0x00C08040;
    g.groessex = 6;
    g.groessey = 4;
    g.groessez = 3;
    return g;
}

// Writes the nodes, in the given order, as the setup file of the data folder.
inline void writeSetup(const QString& dataDir, const std::vector<Node>& nodes) {
    const bool saved = SystemSetupFile::edit(dataDir, [&](IniDocument& setup) {
        setupfile::writesetupversion(setup);
        int n = 1;
        for (const Node& node : nodes) {
            QString section;
            if (node.typ == 4) {
                zvZone zone{};
                zone.typ = 4;
                zone.cc = 1;
                zone.zone = node.zone;
                zone.fahrroutine = node.fahrroutine;
                setupfile::writezone(setup, zone);
                section = setupfile::sectionname(1, node.zone, 254);
            } else {
                zvdevice d{};
                d.devnr = static_cast<uint16_t>(node.zone << 8 | node.address);
                d.cc = 1;
                d.typ = node.typ;
                d.devbefore = node.devbefore;
                d.dir = node.dir;
                setupfile::writedevice(setup, d);
                section = setupfile::sectionname(1, node.zone, node.address);
            }
            gfxdata g = gfxAt(node.x, node.y, node.z);
            if (!node.name.isEmpty()) {
                g.useName = 1;
                const qsizetype n = std::min<qsizetype>(node.name.size(), 30);
                std::copy_n(node.name.utf16(), n, g.gfxname);
            }
            setupfile::writegfx(setup, section, g);
            setupfile::writedevindex(setup, section, n++);
        }
    });
    if (!saved)
        throw std::runtime_error("the setup was not written");
}

// "ZV2X.ini" naming the shared data folder.
inline void writeSettings(const TestDataDir& dir) {
    IniDocument ini;
    ini.open(settingsfiles::settingsPath(dir.localDir()));
    ini.writeString(QStringLiteral("Directorys"), QStringLiteral("Datafolder"), dir.dataDir());
    if (!ini.save())
        throw std::runtime_error("cannot write the settings");
}

// Empty status files for every id, as the main program leaves them at its start.
inline StatusFiles& resetStatus(StatusFiles& files) {
    if (files.resetstatusfiles() != ZvResult::Done)
        throw std::runtime_error("cannot reset the status files");
    return files;
}

} // namespace viewtest
