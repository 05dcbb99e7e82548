#pragma once

#include "apps/setuped/devicetree.h"
#include "shared/model/gfxdata.h"
#include "shared/model/zvcc.h"

#include <QString>

#include <cstdint>
#include <optional>

class TreeDialogs;

// What the property form edits, without the form: its copies of the shown node's records and
// the edits that reach the tree. Showing a node only copies. Each edit changes its one field in
// the copy and, at that moment, in the tree's cache, and only while the node's slot still holds
// that node, so a copy taken before a prompt or a move can never carry old values back.
class PropertyEdits {
  public:
    enum class Axis : uint8_t { X = 0, Y = 1, Z = 2 };
    // Columns 1..8 of the point grid are tube points 0..7, then these three.
    static constexpr int pointColumns = 11;
    static constexpr int aksColumn = 9;
    static constexpr int tagColumn = 10;
    static constexpr int sizeColumn = 11;
    static constexpr int waypointCount = 16;
    static constexpr int nameLength = 30;

    PropertyEdits(DeviceTree& tree, TreeDialogs& dialogs);

    // Copies the node's records; false, with nothing changed, for a record without a tree node.
    bool show(const CachedDevice& device);
    bool shown() const { return m_device.extras.node != noNode; }
    // Whether the shown node still owns its slot.
    bool current() const;

    const CachedDevice& device() const { return m_device; }
    const zvCC& cc() const { return m_cc; }
    const zvZone& zone() const { return m_zone; }
    const gfxdata& gfx() const { return m_gfx; }
    // The id under which the 3D view knows the node: a zone by its head.
    uint16_t viewid() const;

    // The four node edits. Each is false when it changed nothing.
    // Only a placeholder, a diverter or a station takes a new diverter or station type.
    bool changetype(int entry);
    // Asks for the new number; refused when no number, outside 0..120, or taken in the CC.
    bool changedevnr();
    // The output at the parent; entry -1 (text typed into the list) gives 255.
    bool changeoutput(int entry, uint8_t parenttyp);
    // The stored distance, which the fields then show divided by ten.
    uint16_t changedistance(const QString& text);

    // The 3D page. Position, waypoint and point edits give the stored coordinate, rotation edits
    // the snapped rotation; nothing when the text is no number (the field keeps it).
    std::optional<int> setposition(Axis axis, const QString& text);
    std::optional<int> setrotation(Axis axis, const QString& text);
    int selectedwaypoint() const { return m_waypoint; }
    void selectwaypoint(int waypoint);
    std::optional<int> setwaypoint(Axis axis, const QString& text);
    // The waypoints in the grid's new column order: order[k] is the waypoint now at place k.
    void reorderwaypoints(const std::array<int, waypointCount>& order);
    gfxpoint point(int column) const;
    std::optional<int> setpoint(int column, Axis axis, const QString& text);
    void setexist3d(bool on);
    void setgfxrs(int bit, bool on);
    void setusebmp(bool on);
    void setusename(bool on);
    // Stores the first 30 characters.
    void setname(const QString& text);
    // Only for a zone or a building: the colour goes to every node of the zone (zone 0 for a
    // building); true when it differed from the node's colour.
    bool setcolour(uint32_t colour);

  private:
    template <typename Edit> void editgfx(Edit edit);
    template <typename Edit> bool editdevice(Edit edit);
    void reload();

    DeviceTree& m_tree;
    TreeDialogs& m_dialogs;
    CachedDevice m_device;
    zvCC m_cc{};
    zvZone m_zone{};
    gfxdata m_gfx{};
    int m_waypoint = 0;
};
