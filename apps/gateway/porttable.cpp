/*
 * Builds the assignment of zones to serial lines in two passes and answers lookups from it. The
 * first pass gives each new COM number the next free line and lets later zones join it; the second
 * writes the finished lines back into the tables indexed by zone. Nothing changes these tables
 * afterwards.
 */
#include "apps/gateway/porttable.h"

#include "apps/gateway/portslog.h"

#include <QFile>

namespace {

constexpr int firstZone = 1;
constexpr int lastZone = 255;

} // namespace

PortTable::PortTable(const std::array<ComPort, zoneCount>& com, const PortPathLookup& pathOf) {
    for (int z = firstZone; z <= lastZone; ++z) {
        if (com[z] == noComPort)
            continue;
        int k = 0;
        while (k < m_count && m_lines[k].com != com[z])
            ++k;
        // No line has this COM number yet. A zone whose port is already in the table never gets
        // here, so it finds its line even when all sixteen are taken.
        if (k == m_count) {
            if (m_count == maxGatewayPorts) {
                ++m_zonesWithoutPort;
                continue;
            }
            m_lines[k].com = com[z];
            m_lines[k].path = pathOf ? pathOf(com[z]) : QString();
            ++m_count;
        }
        m_lines[k].zone = static_cast<uint8_t>(z);
    }
    // A separate pass, since a line's port zone is final only after all zones have been seen.
    for (int k = 0; k < m_count; ++k) {
        for (int z = firstZone; z <= lastZone; ++z) {
            if (com[z] != m_lines[k].com)
                continue;
            m_repzone[z] = m_lines[k].zone;
            m_portofzone[z] = static_cast<uint8_t>(k);
        }
        if (m_lines[k].path.isEmpty())
            qCWarning(lcGatewayPorts).noquote()
                << QStringLiteral("COM%1 has no usable device path; zone %2 stays without a line.")
                       .arg(static_cast<int>(m_lines[k].com))
                       .arg(m_lines[k].zone);
    }
    if (m_zonesWithoutPort > 0)
        qCWarning(lcGatewayPorts).noquote()
            << QStringLiteral("%1 zone(s) name a COM port beyond the sixteen lines of the gateway; "
                              "their telegrams are dropped.")
                   .arg(m_zonesWithoutPort);
}

CommProperties PortTable::lineProperties(PortIndex port) const {
    CommProperties line;
    line.Port = QFile::encodeName(devicePath(port));
    line.BaudRate = baudRate;
    line.InputQueueSize = 1024;
    line.OutputQueueSize = 1024;
    line.ErrorReplace = true;
    line.ErrorChar = '~';
    line.TimeoutReadInterval = 65535;
    line.TimeoutReadMultiplier = 1;
    line.TimeoutReadConstant = 5000;
    line.TimeoutWriteMultiplier = 1;
    line.DSRFlowCtl = portNumber(port) < dsrFlowLines;
    return line;
}

QString PortTable::portLabel(PortIndex port) const {
    return QStringLiteral("COM%1: ").arg(static_cast<int>(comPort(port)));
}

std::optional<PortIndex> PortTable::portOfZone(uint8_t zone) const {
    // m_portofzone cannot tell this case, because 0 there is also the valid first line; a port
    // zone is never 0.
    if (m_repzone[zone] == 0)
        return std::nullopt;
    return portAt(m_portofzone[zone]);
}
