#pragma once

#include "apps/history/livegrids.h"

class QTableWidget;
class QWidget;

// The widget side of the live grids: the zone grid "AdvStringGrid2" and the device grid
// "AdvStringGrid3" drawn from their rows.
namespace livegridsui {

// Grid height as the viewer's ini file keeps it ("Grid2"/"Grid3", key "Height").
QTableWidget* makezonegrid(QWidget* parent, int height);
QTableWidget* makedevicegrid(QWidget* parent, int height);
// The column titles, once the language is loaded.
void settitles(QTableWidget& zones, QTableWidget& devices);
void drawzones(QTableWidget& grid, const livegrids::ZoneGrid& zones);
void drawdevices(QTableWidget& grid, const livegrids::DeviceGrid& devices);

} // namespace livegridsui
