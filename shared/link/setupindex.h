#pragma once

#include "shared/services/inidocument.h"

#include <QString>
#include <QStringView>

#include <cstdint>

// The device index of the setup file and the names of its node sections. [DeviceIndex] holds
// the setup version `Typ` and the node sections in tree order as Dev0001, Dev0002, ...; the
// entry after the last reads "End". A shorter configuration written over a longer one leaves
// the older entries behind its "End", where no reader looks.
namespace setupfile {

inline constexpr QStringView deviceIndexSection = u"DeviceIndex";
inline constexpr QStringView indexEnd = u"End";
inline constexpr int32_t setupVersion = 1;

// "DevCC" cc "Z" zone, then by the number: "S" and the number below 128 (central controls with
// 0, buildings, stations), "W" and the diverter number from 128 to 249, "D" and the number from
// 250 (254 the zone head); cc with at least 2 digits, the others with at least 3.
QString sectionname(uint8_t cc, uint8_t zone, uint8_t number);

void writesetupversion(IniDocument& setup);
// 1 when the file does not say.
int32_t readsetupversion(const IniDocument& setup);

// Sets entry n (from 1) and "End" behind it.
void writedevindex(IniDocument& setup, const QString& section, int n);
// "End" when the entry is not there.
QString readdevindex(const IniDocument& setup, int n);
// The number of the first entry that reads "End": the count of listed sections plus one.
int devindexcount(const IniDocument& setup);
// Only entries before the first "End" count.
bool devindexcontains(const IniDocument& setup, const QString& section);
// Key `typ` of a node section, 0 when absent: 3 central control, 4 zone, else a device type.
int32_t readsectiontyp(const IniDocument& setup, const QString& section);

} // namespace setupfile
