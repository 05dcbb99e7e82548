/*
 * Maps a node's type code to its form page and header text, and works out which page opens when
 * the 3D page is picked or kept. The type's page goes into pagechange, whose graphicsStays then
 * steers openpage for the nodes that follow.
 */
#include "apps/setuped/nodepage.h"

#include "shared/link/devicetypes.h"

namespace nodepage {

namespace dt = devicetypes;

TypeShow showpage(uint8_t typ) {
    switch (typ) {
    case dt::building:
        return {Graphics, false, QStringLiteral("Bldg"), 0, false};
    case dt::placeholder:
        return {Empty, false, QStringLiteral("NC"), 0, true};
    case dt::root:
        return {Empty, false, QStringLiteral("Zelva"), 0, false};
    case dt::centralControl:
        return {CentralControl, false, QStringLiteral("CC"), 0, false};
    case dt::zone:
        return {Zone, false, QStringLiteral("Zone"), 0, false};
    case dt::blower:
        return {Empty, true, QStringLiteral("Blower"), 0, false};
    case dt::twoWayDiverter:
    case dt::threeWayDiverter:
        return {Diverter, false, QString(), dt::typetoindex(typ), true};
    // Type codes without a case of their own count as stations.
    default:
        return {Station, false, QString(), dt::typetoindex(typ), true};
    }
}

// Picking 3D on a central control shows its own page but still returns true, so the next zone
// opens in 3D.
PageChoice pagechange(int picked, int typepage) {
    if (picked != Graphics)
        return {typepage, false};
    // Central controls, the root and placeholders have no 3D page to open.
    if (typepage == CentralControl || typepage == Empty)
        return {typepage, true};
    return {Graphics, true};
}

int openpage(int typepage, bool graphicsStays) {
    if (graphicsStays && (typepage == Zone || typepage == Station || typepage == Diverter))
        return Graphics;
    return typepage;
}

} // namespace nodepage
