#pragma once

#include "shared/model/gfxdata.h"
#include "shared/services/inidocument.h"

#include <QString>

// How a zone, building or device is drawn in the 3D plant view, in the node's section of the
// setup file (central controls have none).
namespace setupfile {

// Every field as the record holds it, `exist3d` too: a node the user took out of the 3D view
// stays out after the next save. Only the document changes; the file's save writes it.
void writegfx(IniDocument& setup, const QString& section, const gfxdata& record);
// Absent keys read 0, but the position (10, 10, 10) and the label position (-5, 0, 0);
// `gfxname` keeps its first 30 characters.
gfxdata readgfx(const IniDocument& setup, const QString& section);

} // namespace setupfile
