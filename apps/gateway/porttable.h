#pragma once

#include "apps/gateway/portindex.h"
#include "shared/link/comport.h"
#include "shared/serial/commproperties.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The device path of a COM port number, as TSettings::serialportpath gives it.
using PortPathLookup = std::function<QString(ComPort)>;

// Which serial line serves which zone. Zones that name the same COM port share one line; the
// line stands for the last of them (its port zone), which is the zone the plant answers by on
// that line. The lines in use are always 0 .. count()-1, in the order the zones first name
// their ports. Built once at start-up: a change of the settings needs a new gateway.
class PortTable {
  public:
    static constexpr int zoneCount = 256;
    static constexpr int32_t baudRate = 38400;
    // The first three lines ask for DSR flow control, whatever COM ports they serve.
    static constexpr int dsrFlowLines = 3;

    // No line at all.
    PortTable() = default;
    // From the COM number of every zone (index 0 is no zone and is ignored). Zones that find all
    // sixteen lines taken get none; they are counted and reported, since their telegrams will be
    // dropped.
    PortTable(const std::array<ComPort, zoneCount>& com, const PortPathLookup& pathOf);

    int count() const { return m_count; }
    ComPort comPort(PortIndex port) const { return m_lines[portNumber(port)].com; }
    uint8_t portZone(PortIndex port) const { return m_lines[portNumber(port)].zone; }
    // Empty when the settings give the port no usable path; such a line can never be opened.
    const QString& devicePath(PortIndex port) const { return m_lines[portNumber(port)].path; }
    // What the line's serial-port component is set to before it is opened.
    CommProperties lineProperties(PortIndex port) const;
    // "COM" + number + ": ", the line's label on the front window.
    QString portLabel(PortIndex port) const;

    // The port zone of the line that serves the zone; 0 for a zone without a line.
    uint8_t getrepzone(uint8_t zone) const { return m_repzone[zone]; }
    // The line that serves the zone, if any.
    std::optional<PortIndex> portOfZone(uint8_t zone) const;
    // Zones that name a COM port but got no line because sixteen were in use.
    int zonesWithoutPort() const { return m_zonesWithoutPort; }

  private:
    struct Line {
        ComPort com = noComPort;
        uint8_t zone = 0;
        QString path;
    };

    std::array<Line, maxGatewayPorts> m_lines{};
    std::array<uint8_t, zoneCount> m_repzone{};
    std::array<uint8_t, zoneCount> m_portofzone{};
    int m_count = 0;
    int m_zonesWithoutPort = 0;
};
