#pragma once

#include "apps/setuped/devicetree.h"
#include "shared/model/deviceid.h"

#include <array>

// The fullest plant the tree holds: with the root, 9 central controls, each with one zone and a
// chain of 111 or 112 devices of one output ending in a station without outputs, it takes all
// 1024 slots and needs no placeholder. (A central control has device numbers 1 to 120 only, so
// more devices need more central controls.)
namespace fullplant {

inline constexpr int ccCount = 9;
inline constexpr std::array<int, ccCount> chainLength{112, 112, 112, 112, 112, 112, 111, 111, 111};
inline constexpr uint8_t chainType = 23;
inline constexpr uint8_t lastType = 20;

inline void load(DeviceTree& tree) {
    tree.beginload();
    for (int k = 0; k < ccCount; ++k) {
        const auto number = static_cast<uint8_t>(k + 1);
        zvCC cc{};
        cc.cc = number;
        tree.loadcc(cc);
        zvZone zone{};
        zone.cc = number;
        zone.zone = number;
        zone.blowertyp1 = 255;
        tree.loadzone(zone, gfxdata{});
        const int length = chainLength[static_cast<size_t>(k)];
        for (int n = 1; n <= length; ++n) {
            zvdevice d{};
            d.cc = number;
            d.devnr = makeDeviceId(number, static_cast<uint8_t>(n));
            d.typ = n == length ? lastType : chainType;
            d.devbefore = n == 1 ? zoneHeadAddress : static_cast<uint8_t>(n - 1);
            d.dir = 0;
            gfxdata g{};
            g.pos3dx = n;
            tree.loaddevice(d, g);
        }
    }
    tree.finishload();
}

} // namespace fullplant
