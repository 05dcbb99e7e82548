#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

class IniDocument;

// The names the setup printout gives device addresses of a central control: built once per print
// run from the setup file's index, so that a plant of a thousand devices prints without walking
// the file for every reference.
//
// A section counts by the CC number and node number in its name (characters 6-7 and 13-15); the
// zone is not compared, so among several nodes of one central control with one number the last
// one in the index names it. A central control's section (node number 0) names both a station
// and a diverter reference to number 0.
class DeviceRefNames {
  public:
    explicit DeviceRefNames(const IniDocument& setup);

    // "root" for 254; a diverter for 128..247, a station otherwise; "D" and the address when
    // the index holds no such node.
    QString name(uint8_t cc, uint8_t address) const;

  private:
    static uint32_t key(int cc, int number) { return static_cast<uint32_t>(cc << 16 | number); }

    QHash<uint32_t, QString> m_stations;
    QHash<uint32_t, QString> m_diverters;
};
