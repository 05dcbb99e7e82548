#pragma once

#include <QString>

#include <array>
#include <vector>

// The station panel's window layout as "ZV20StationPanel.ini" keeps it.
struct PanelLayout {
    int panelheight = 0;                    // height of the upper panel
    std::array<std::vector<int>, 2> widths; // column widths of the upper and the lower grid
};

QString panelLayoutPath(const QString& localdir);
// Missing values: half the window height, 90 per column. The upper panel leaves at least 40
// pixels of the window below it.
PanelLayout loadlayout(const QString& path, int windowheight, int columns);
// The upper grid's widths are written as at least 10, the lower grid's as they are. Keeps the
// file's other sections (the form placement). False with the reason in `error` on failure.
bool savelayout(const QString& path, const PanelLayout& layout, QString* error = nullptr);

// Rows of a grid that fill its client height, 2 at least and at most the 256 rows whose copies
// the panel keeps.
int fitgridrows(int clientheight, int fixedrowheight, int defaultrowheight);
inline constexpr int maxGridRows = 256;
