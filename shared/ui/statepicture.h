#pragma once

#include "shared/model/zvdevice.h"
#include "shared/model/zvstatus.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The picture of a device on the state window: up to three of six picture slots, each a 64 x 64
// state picture (layer 0) with three overlays above it (layer 1 the green double arrow, layer 2
// the warning triangle, layer 3 the question mark).
namespace statepicture {

inline constexpr int slotCount = 6;
inline constexpr int layerCount = 4;
inline constexpr int pictureSize = 64;
inline constexpr int pictureCount = 42;
// An index with this bit set names no picture: the base stays blank and the warning shows.
inline constexpr int invalidBit = 0x100;
inline constexpr int noPicture = 255;
// Reported firmware versions below this one send some positions at half or quarter scale.
inline constexpr uint32_t scaledPositionsBelow = 0x42600;

enum Layer : int { Base = 0, Arrow = 1, Warning = 2, Question = 3 };

// The picture of a state value of one kind of device part; invalid values and indexes beyond
// the kind's last picture give the kind's last picture with invalidBit set.
int pictureindex(int kind, uint16_t value);

// Positions reported at half (D) or quarter (Q) scale, brought to the full one.
uint16_t halfscaled(uint16_t value);
uint16_t quarterscaled(uint16_t value);

struct Placement {
    int slot = 0;
    int left = 0;
    int top = 0;
    int kind = 0;
    uint16_t value = 0;
};
// What a device type shows, in the order it is placed (a later placement of a slot wins).
std::vector<Placement> pictureplan(const zvdevice& device, const zvstatus& status);

// The rotary types draw a pointer from the picture's centre to one of 16 positions.
inline constexpr QPoint pointerCentre{31, 31};
struct Pointer {
    QPoint from;
    QPoint to;
};
std::optional<Pointer> pointer(const zvdevice& device, const zvstatus& status);

// The picture slots as last drawn: which picture each holds, where it stands and which of the
// 24 layer images are visible (slot p, layer l at p + 6 l).
class PictureState {
  public:
    struct Slot {
        int index = noPicture;
        QPoint position;
    };

    // Places the device's pictures; with newDevice every slot is drawn afresh. Returns how many
    // slots were redrawn.
    int showpicture(const zvdevice& device, const zvstatus& status, bool newDevice);
    // True when the slot's base had to be drawn again.
    bool placepicture(int slot, int left, int top, int kind, uint16_t value);

    const Slot& slot(int p) const { return m_slots[static_cast<size_t>(p)]; }
    bool visible(int p, int layer) const {
        return m_visible[static_cast<size_t>(p + slotCount * layer)];
    }
    const std::optional<Pointer>& shownpointer() const { return m_pointer; }

  private:
    std::array<Slot, slotCount> m_slots{};
    std::array<bool, slotCount * layerCount> m_visible{};
    std::optional<Pointer> m_pointer;
};

} // namespace statepicture
