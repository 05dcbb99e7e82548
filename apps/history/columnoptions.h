#pragma once

#include "apps/history/transportrow.h"

#include <array>
#include <cstdint>

class IniDocument;

// Which transport grid columns are shown and how wide they are. A hidden column keeps its width,
// so showing it again restores it.
class ColumnOptions {
  public:
    void setwidth(int column, int32_t width);
    int32_t getwidth(int column) const;
    void setenabled(int column, bool shown);
    bool getenabled(int column) const;
    // The width each column gets: the stored one when shown, else 0.
    int32_t appliedwidth(int column) const;
    // The built-in widths, every column shown.
    void setdefaults();

  private:
    static bool valid(int column) { return column >= 0 && column < transportColumnCount; }
    std::array<int32_t, transportColumnCount> m_widths{};
    std::array<bool, transportColumnCount> m_shown{};
};

// "ZV20History.ini" apart from the window placements.
struct HistorySettings {
    // The right panel as designed, and as a settings file without the key gives it.
    static constexpr int designPanelWidth = 350;
    static constexpr int defaultPanelWidth = 1000;
    static constexpr int defaultGridHeight = 200;

    bool exists = false;
    ColumnOptions columns;
    int panelwidth = designPanelWidth;
    int zoneheight = defaultGridHeight;
    int deviceheight = defaultGridHeight;
    bool autoupdate = false;
    bool longevent = false;
    bool filter = false;
};

// Without `exists`, the built-in column layout and design panel width apply; the grid heights
// are read in any case. Sizes of 0 or less are raised to 1.
HistorySettings readhistorysettings(const IniDocument& ini);
void writehistorysettings(IniDocument& ini, const HistorySettings& settings);
