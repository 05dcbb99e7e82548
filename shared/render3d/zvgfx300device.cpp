/*
 * Keeps one device's records and recompiles its display lists when something they show changes.
 * Init comes first, because the lists are named by the device number it stores. After that,
 * refresh reads the status files, lets mergeStatus update the caches and recompiles only when a
 * flag comes back, while the setters change a member and recompile what depends on it. Selection,
 * edit mode and the current waypoint live in spare bytes of the cached second status record, which
 * mergeStatus does not touch, so they survive a refresh.
 */
#include "shared/render3d/zvgfx300device.h"

#include "shared/link/devicetypes.h"
#include "shared/render3d/bmptexture.h"
#include "shared/render3d/gfxsanitize.h"
#include "shared/render3d/labelpicture.h"
#include "shared/render3d/statusbytes.h"
#include "shared/render3d/statuschange.h"
#include "shared/render3d/statuscolour.h"

#include <QString>

#include <algorithm>

namespace {

// Matches none of the indices 0 to 15 in drawrohr, so no cursor is drawn.
constexpr uint8_t noWaypoint = 255;

QString nameOf(const gfxdata& gfx) {
    return QString::fromUtf16(gfx.gfxname); // terminated by sanitizedGfx
}

} // namespace

TZVGfx300Device::TZVGfx300Device(GlSink& gl) : m_gl(gl) {}

TZVGfx300Device::~TZVGfx300Device() {
    // Only textures made here are deleted; those handed in through SetTexture stay with the
    // caller.
    for (uint32_t own : m_ownLabels)
        m_gl.deleteTexture(own);
}

void TZVGfx300Device::SetTexture(int index, uint32_t texture, bool floorFlag) {
    // For a zone every call clears the flag first, so the floor picture has to be set after the
    // other slots.
    if (m_device.typ == devicetypes::zone)
        m_floorPictureAvailable = false;
    if (index < 0 || index >= slot::count)
        index = 0;
    // Must run before the slot is overwritten. Setting the same texture again keeps it alive.
    if ((index == slot::label || index == slot::selectedLabel) && texture != m_textures[index])
        releaseOwnLabel(index);
    m_textures[index] = texture;
    if (index == slot::floorPicture)
        m_floorPictureAvailable = floorFlag;
}

// Fills the records first, then the values derived from them, then the label picture, and compiles
// the lists last, since each stage reads the one before.
int TZVGfx300Device::Init(const zvdevice& device, const zvZone& zone, const gfxdata& gfx,
                          uint16_t& counter) {
    m_initialised = false;
    m_gfx = sanitizedGfx(gfx);
    if (device.typ == devicetypes::zone) {
        m_zone = zone;
        m_device = zvdevice{};
        // A zone has no device record, so one is built with 254 in the low byte: zone 3 becomes 3
        // * 256 + 254 = 1022.
        m_device.devnr = static_cast<uint16_t>(zone.zone << 8 | 254);
        m_device.cc = zone.cc;
        m_device.typ = zone.typ;
    } else {
        m_device = device;
    }
    m_status.id = id();
    m_status2.id = id();
    if (m_gfx.exist3d == 0) {
        // The caller's counter is shared between devices, so starting from 0 the first lands at x
        // 5 and the second at x 10.
        ++counter;
        m_gfx.pos3dx = 5 * counter;
        m_gfx.pos3dy = 10;
        m_gfx.pos3dz = 10;
    }
    m_position = makevektor(m_gfx.pos3dx, m_gfx.pos3dy, m_gfx.pos3dz);
    m_colour = makeglcolor(m_gfx.gfxfarbe);
    // Text and width must be set before makeLabelPicture, which draws from both.
    m_labelText = labelText();
    m_labelUnits = std::max(labelWidthUnits(m_gfx), 0.001);
    makeLabelPicture(slot::label);
    // The lists compiled here still show the selection the device had.
    if (getselected())
        makeLabelPicture(slot::selectedLabel);
    if (!m_gl.sharedShapesFor(m_textures[slot::panel]))
        makebasics();
    makedevlist();
    calcclickpos();
    m_initialised = true;
    m_status2.spare2[1] = 0;
    m_status2.spare9 = noWaypoint;
    return 1;
}

QString TZVGfx300Device::labelText() const {
    return m_gfx.gfxname[0] != 0 && m_gfx.useName ? nameOf(m_gfx) : meddevstring(m_device);
}

// Leaves a filled slot alone, which keeps a picture the caller supplied. Setting the slot to 0
// through SetTexture makes room for a new one. Ownership is noted only when the texture was really
// made.
void TZVGfx300Device::makeLabelPicture(int labelSlot) {
    if (m_textures[labelSlot] != 0)
        return;
    if (makebmptexture(m_gl,
                       labelPicture(m_labelText, m_labelUnits, labelSlot == slot::selectedLabel),
                       m_textures[labelSlot]))
        m_ownLabels[labelSlot - slot::label] = m_textures[labelSlot];
}

void TZVGfx300Device::releaseOwnLabel(int labelSlot) {
    // The two label slots are neighbours, 10 and 11, so the difference gives index 0 or 1.
    uint32_t& own = m_ownLabels[labelSlot - slot::label];
    if (own != 0) {
        m_gl.deleteTexture(own);
        own = 0;
    }
}

uint32_t TZVGfx300Device::refresh() {
    zvstatus fresh{};
    zvstatus2 fresh2{};
    zvstatus zoneRecord{};
    fresh.id = id();
    fresh2.id = id();
    // Clearing the low byte gives the id of the zone's record: 0x0305 becomes 0x0300.
    zoneRecord.id = static_cast<uint16_t>(id() & 0xFF00);
    // All three reads must succeed before a cache is touched, so a failed read leaves the device
    // as it was drawn.
    if (readstatus(fresh) != ZvResult::Done || readstatus2(fresh2) != ZvResult::Done ||
        readstatus(zoneRecord) != ZvResult::Done)
        return 0;
    if (m_device.typ == devicetypes::zone) {
        zvstatus blower{};
        zvstatus2 blower2{};
        // A zone shows the carriers and switches of its blower. If the blower cannot be read, the
        // zone's own values stand.
        blower.id = blower2.id = static_cast<uint16_t>(m_zone.zone << 8 | m_zone.blowerdev);
        if (readstatus(blower) == ZvResult::Done && readstatus2(blower2) == ZvResult::Done) {
            setCarrierMask(fresh, carrierMask(blower));
            std::copy(std::begin(blower2.switchvalues), std::end(blower2.switchvalues),
                      std::begin(fresh2.switchvalues));
            fresh2.activeswitch = blower2.activeswitch;
        }
    }
    // mergeStatus does not take over the version, which getdevafter needs, so it is stored here.
    m_device.version = static_cast<int32_t>(fresh2.version);
    // Copied before mergeStatus so that the zone's errors reach the cache as part of this device's
    // record.
    if (m_device.typ == devicetypes::carousel38)
        std::copy(zoneRecord.errors, zoneRecord.errors + 16, fresh.errors);
    const uint32_t flags = mergeStatus(m_device.typ, fresh, fresh2, m_status, m_status2);
    if (flags != 0)
        makedevlist();
    return flags;
}

void TZVGfx300Device::setgfx(const gfxdata& gfx) {
    m_gfx = sanitizedGfx(gfx);
    m_position = makevektor(m_gfx.pos3dx, m_gfx.pos3dy, m_gfx.pos3dz);
    m_colour = makeglcolor(m_gfx.gfxfarbe);
    makedevlist();
    // The pick box is derived from m_gfx, so it has to follow each change of it.
    calcclickpos();
}

void TZVGfx300Device::setusefloorpic(bool use) {
    m_useFloorPicture = use;
    makedevlist();
}

void TZVGfx300Device::setselected(bool selected) {
    if (getselected() == selected)
        return;
    // Before Init there is no label text to draw; Init makes this picture itself for a device that
    // is already selected.
    if (selected && m_initialised)
        makeLabelPicture(slot::selectedLabel);
    m_status2.spare2[1] = selected ? 1 : 0;
    makedevlist();
}

bool TZVGfx300Device::getselected() const { return m_status2.spare2[1] != 0; }

void TZVGfx300Device::seteditmode(bool on) {
    m_status2.spare2[2] = on ? 1 : 0;
    // The cursor is part of the tube path, and the device list calls that list by name, so
    // recompiling the path alone is enough.
    drawrohr();
}

void TZVGfx300Device::setlastwp(uint8_t waypoint) {
    m_status2.spare9 = waypoint;
    drawrohr();
}

void TZVGfx300Device::setdevafter(uint16_t successor, uint8_t output) {
    // An output beyond the table is ignored.
    if (output < m_successors.size())
        m_successors[output] = successor;
}

uint16_t TZVGfx300Device::getdevafter() const {
    return devAfter(m_device.typ, static_cast<uint32_t>(m_device.version), m_status, m_successors);
}

void TZVGfx300Device::setluft(uint8_t air) {
    if (air == m_status2.airstate)
        return;
    // For a zone the next successful refresh replaces this with the value it reads.
    m_status2.airstate = air;
    makedevlist();
}

void TZVGfx300Device::calcclickpos() { m_pick = pickBox(m_gfx); }

// OpenGL cannot compile one list inside another, so the parts get their own lists first and the
// device list then calls them by name. The label is not among those calls and has to be drawn
// separately.
void TZVGfx300Device::makedevlist() {
    drawTAG();
    makegehlist();
    drawfront();
    drawantrieb();
    drawrohr();
    m_gl.newList(glist::device + id());
    m_gl.enable(GlCap::Lighting);
    for (uint32_t part : {glist::moving, glist::front, glist::housing, glist::tubePath})
        m_gl.callList(part + id());
    m_gl.endList();
}

// Starts from the identity, so an earlier matrix has no effect. OpenGL applies the last call to a
// vertex first: a point is turned about z, then y, then x, and moved to the device position last.
void TZVGfx300Device::objpos() {
    m_gl.loadIdentity();
    m_gl.translate(m_position.x, m_position.y, m_position.z);
    m_gl.rotate(m_gfx.drehungx, 1, 0, 0);
    m_gl.rotate(m_gfx.drehungy, 0, 1, 0);
    m_gl.rotate(m_gfx.drehungz, 0, 0, 1);
}

void TZVGfx300Device::Normale(const dVektorTAG& p1, const dVektorTAG& p2, const dVektorTAG& p3) {
    m_normal = planeNormal(p1, p2, p3);
}

// Leaves the current colour alone when no status rule applies, so the caller must set a base
// colour first, as paintStatusColour does.
void TZVGfx300Device::setstatusfarbe() {
    if (const auto colour = statusColour(m_status, m_status2))
        m_gl.color((*colour)[0], (*colour)[1], (*colour)[2], (*colour)[3]);
}

void TZVGfx300Device::paintStatusColour() {
    m_gl.color(0.6, 0.6, 0.6, 1);
    setstatusfarbe();
}

void TZVGfx300Device::deviceColour() {
    m_gl.color(m_colour[0], m_colour[1], m_colour[2], m_colour[3]);
}
