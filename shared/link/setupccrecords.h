#pragma once

#include "shared/model/zvcc.h"
#include "shared/services/inidocument.h"

#include <QString>

// The records of the central controls and zones in their sections of the setup file. Readers
// fill the record with 255 first, so every spare byte and every absent key without a default of
// its own reads 255; the writers only set keys in the document, the file's save writes them.
namespace setupfile {

// Section sectionname(cc, 0, 0); every field but `statbycc`, which the central control manages
// and the file keeps as it was.
void writecc(IniDocument& setup, const zvCC& record);
zvCC readcc(const IniDocument& setup, const QString& section);

// Section sectionname(cc, zone, 254). The second blower's keys (ending in "1") are written only
// while `blowertyp1` names a blower; keys of a blower removed later stay in the section.
void writezone(IniDocument& setup, const zvZone& record);
zvZone readzone(const IniDocument& setup, const QString& section);

} // namespace setupfile
