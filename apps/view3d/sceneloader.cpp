/*
 * Reads the setup section by section and turns each one into an initialised object in the device
 * table. Successor links are only collected during that pass and are applied at the end, when the
 * types of the devices are known. The texture slots are shared state: the floor picture slot
 * changes from building to building, and each object receives the slots as they stand at its turn.
 */
#include "apps/view3d/sceneloader.h"

#include "shared/link/devicetypes.h"
#include "shared/link/zvfe.h"
#include "shared/model/deviceid.h"
#include "shared/render3d/bmptexture.h"

#include <QImage>

namespace {

constexpr int32_t centralControlSection = 3;
constexpr int32_t zoneSection = 4;
constexpr int32_t buildingSection = 0;

} // namespace

bool hasPredecessor(uint8_t devbefore) { return devbefore != 0 && devbefore != 255; }

SceneLoader::SceneLoader(TZVFE& link, GlSink& gl, DeviceTable& table, TextureSlots& textures,
                         std::function<void(uint16_t)> requestInfo)
    : m_link(link), m_gl(gl), m_table(table), m_textures(textures),
      m_requestInfo(std::move(requestInfo)), m_dbdir(link.getdbdir()) {}

void SceneLoader::setTextures(TZVGfx300Device& d, bool floorFlag) {
    for (int j = 0; j < 32; ++j)
        d.SetTexture(j, m_textures[static_cast<size_t>(j)], floorFlag);
}

bool SceneLoader::LoadDevices(bool floorBMP, uint16_t& counter) {
    if (!m_link.opensetup())
        return false;
    const int n = m_link.devindexcount();
    // Starts at 1, so index entry 0 is never read as a section.
    for (int i = 1; i < n; ++i) {
        const QString section = m_link.readdevindex(i);
        const int32_t typ = m_link.readsectiontyp(section);
        if (typ == centralControlSection)
            continue;
        if (typ == zoneSection)
            loadZone(section, counter);
        else
            loadDevice(section, floorBMP, counter);
    }
    // Linked once every section is read, so that a predecessor listed after its successor is
    // already known as a diverter and the successor lands on the right output.
    for (const Link& link : m_links) {
        // Returns the object already made in loadDevice or loadZone, so no second one arises here.
        TZVGfx300Device& predecessor = m_table.ensure(link.before, m_gl, m_dbdir);
        const uint8_t typ = predecessor.gettyp();
        const bool diverter =
            typ == devicetypes::twoWayDiverter || typ == devicetypes::threeWayDiverter;
        // Only diverters have a choice of output; for any other predecessor the stored dir is
        // ignored and output 0 is used.
        predecessor.setdevafter(link.id, diverter ? link.dir : 0);
    }
    // Emptied so that another load does not apply these links again.
    m_links.clear();
    return true;
}

void SceneLoader::loadZone(const QString& section, uint16_t& counter) {
    const zvZone zone = m_link.readzone(section);
    TZVGfx300Device& d = m_table.ensure(makeDeviceId(zone.zone, zoneHeadAddress), m_gl, m_dbdir);
    setTextures(d, false);
    // Init takes a device and a zone record; a zone head has no device record, so a zeroed one
    // carries just the type. loadDevice does the reverse.
    zvdevice kind{};
    kind.typ = static_cast<uint8_t>(zoneSection);
    d.Init(kind, zone, m_link.readgfx(section), counter);
}

void SceneLoader::loadDevice(const QString& section, bool floorBMP, uint16_t& counter) {
    const zvdevice device = m_link.readdevice(section);
    const uint16_t id = device.devnr;
    m_requestInfo(id);
    TZVGfx300Device& d = m_table.ensure(id, m_gl, m_dbdir);
    bool floorFlag = false;
    if (device.typ == buildingSection) {
        QImage picture;
        if (m_link.loadfloorpic(picture, deviceAddress(id))) {
            // The slot still holds the previous building's texture name. Zeroing it keeps this
            // building from starting with that name, and it stays 0 if no texture is made.
            m_textures[slot::floorPicture] = 0;
            floorFlag = makebmptexture(m_gl, picture, m_textures[slot::floorPicture]);
        }
    }
    // Has to follow the floor picture step, as it passes on the slot values of this moment.
    setTextures(d, floorFlag);
    zvZone kind{};
    kind.typ = 0;
    d.Init(device, kind, m_link.readgfx(section), counter);
    // After Init, so the lists are compiled under the building's own id.
    if (device.typ == buildingSection)
        d.setusefloorpic(floorBMP);

    if (!hasPredecessor(device.devbefore))
        return;
    // devbefore is only an address, so the predecessor is sought in the same zone: id 517 (zone 2,
    // address 5) with devbefore 254 gives 766, the head of zone 2.
    const auto before = static_cast<uint16_t>((id & 0xFF00) | device.devbefore);
    // Makes a placeholder if the predecessor's section has not been read yet; an existing object
    // is left alone.
    m_table.ensure(before, m_gl, m_dbdir);
    m_links.push_back({before, id, device.dir});
}
