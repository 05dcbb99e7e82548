#pragma once

#include "shared/model/zvdevice.h"
#include "shared/services/inidocument.h"

#include <QString>

// The record of a device (station, diverter, blower, building, ...) in its section of the setup
// file, sectionname(cc, zone of devnr, address of devnr).
namespace setupfile {

// Every field but the spare bytes. A `kurzwahl` or `motpar` key is written only when its value
// differs from what the section holds now, so one that was left out because it held the default
// stays out. Only the document changes; the file's save writes it.
void writedevice(IniDocument& setup, const zvdevice& record);
// Spare bytes and absent keys read 255 in every byte, but `sendfast` and `recfast` read 1 (and
// any non-zero value as 1).
zvdevice readdevice(const IniDocument& setup, const QString& section);

} // namespace setupfile
