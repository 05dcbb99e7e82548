/*
 * Loads and saves the height of the upper panel and the column widths of both grids in an ini
 * file, and works out how many rows a grid needs to fill its height. Loading and saving build
 * their keys with the same helpers, so the two stay in step.
 */
#include "apps/panel/panellayout.h"

#include "platform/zvpath.h"
#include "shared/services/inidocument.h"

#include <algorithm>

namespace {

const QString panel4 = QStringLiteral("Panel4");
const QString height = QStringLiteral("Height");

// Grids count from 0 in the code but from 1 in the file: grid 0 is "Grid1".
QString gridSection(int grid) { return QStringLiteral("Grid%1").arg(grid + 1); }
QString widthKey(int column) { return QStringLiteral("ColWidth%1").arg(column); }

} // namespace

QString panelLayoutPath(const QString& localdir) {
    return zvpath::join(localdir, QStringLiteral("ZV20StationPanel.ini"));
}

PanelLayout loadlayout(const QString& path, int windowheight, int columns) {
    IniDocument ini;
    ini.open(path);
    PanelLayout layout;
    layout.panelheight = ini.readInteger(panel4, height, windowheight / 2);
    // Applies to stored and default heights alike: in a window of 600, a stored 700 becomes 560.
    if (windowheight - 40 < layout.panelheight)
        layout.panelheight = windowheight - 40;
    for (int grid = 0; grid < 2; ++grid)
        for (int c = 0; c < columns; ++c)
            layout.widths[grid].push_back(ini.readInteger(gridSection(grid), widthKey(c), 90));
    return layout;
}

bool savelayout(const QString& path, const PanelLayout& layout, QString* error) {
    // The length of each widths list decides how many column keys are written.
    return IniDocument::update(
        path,
        [&](IniDocument& ini) {
            ini.writeInteger(panel4, height, layout.panelheight);
            for (int grid = 0; grid < 2; ++grid)
                for (size_t c = 0; c < layout.widths[grid].size(); ++c) {
                    const int w = layout.widths[grid][c];
                    ini.writeInteger(gridSection(grid), widthKey(static_cast<int>(c)),
                                     grid == 0 ? std::max(w, 10) : w);
                }
        },
        error);
}

int fitgridrows(int clientheight, int fixedrowheight, int defaultrowheight) {
    // Keeps a zero row height out of the division below.
    if (defaultrowheight <= 0)
        return 2;
    // A client height of 400 with 20 for the fixed row and 20 per row gives 380 / 20 + 1 = 20.
    const int rows = (clientheight - fixedrowheight) / defaultrowheight + 1;
    return std::clamp(rows, 2, maxGridRows);
}
