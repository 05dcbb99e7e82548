/*
 * Holds the width and visibility of the grid columns and moves them, with the panel sizes and
 * switches, between the settings structure and an ini document. Reading and writing must use the
 * same section and key names, or a stored value gives way to its fallback without an error. A
 * marker key, written last, decides on reading whether the stored columns count.
 */
#include "apps/history/columnoptions.h"

#include "shared/services/inidocument.h"

#include <algorithm>

namespace {

const QString grid1 = QStringLiteral("Grid1");
// Taken for a column whose width key is absent from a file that has the marker; the built-in
// widths apply only without the marker.
constexpr int32_t missingWidth = 20;

QString widthKey(int column) { return QStringLiteral("column_w%1").arg(column); }
QString shownKey(int column) { return QStringLiteral("column_en%1").arg(column); }

} // namespace

// Column numbers outside the grid are ignored, and a negative width is stored as 0.
void ColumnOptions::setwidth(int column, int32_t width) {
    if (valid(column))
        m_widths[static_cast<size_t>(column)] = std::max(width, 0);
}

int32_t ColumnOptions::getwidth(int column) const {
    return valid(column) ? m_widths[static_cast<size_t>(column)] : 0;
}

void ColumnOptions::setenabled(int column, bool shown) {
    if (valid(column))
        m_shown[static_cast<size_t>(column)] = shown;
}

bool ColumnOptions::getenabled(int column) const {
    return valid(column) && m_shown[static_cast<size_t>(column)];
}

int32_t ColumnOptions::appliedwidth(int column) const {
    return getenabled(column) ? getwidth(column) : 0;
}

void ColumnOptions::setdefaults() {
    for (int column = 0; column < transportColumnCount; ++column) {
        setwidth(column, defaultcolumnwidth(column));
        setenabled(column, true);
    }
}

HistorySettings readhistorysettings(const IniDocument& ini) {
    HistorySettings s;
    const auto size = [&](const QString& section, const QString& key, int fallback) {
        return std::max(ini.readInteger(section, key, fallback), 1);
    };
    s.zoneheight = size(QStringLiteral("Grid2"), QStringLiteral("Height"), s.zoneheight);
    s.deviceheight = size(QStringLiteral("Grid3"), QStringLiteral("Height"), s.deviceheight);
    s.exists = ini.readBool(QStringLiteral("exists"), QStringLiteral("exists"), false);
    if (!s.exists) {
        s.columns.setdefaults();
        return s;
    }
    for (int column = 0; column < transportColumnCount; ++column) {
        s.columns.setwidth(column, ini.readInteger(grid1, widthKey(column), missingWidth));
        s.columns.setenabled(column, ini.readBool(grid1, shownKey(column), true));
    }
    // Only reached with the marker: a file without this key gives 1000 here, while a file without
    // the marker has already returned with 350.
    s.panelwidth = size(grid1, QStringLiteral("Width"), HistorySettings::defaultPanelWidth);
    const QString section = QStringLiteral("Settings");
    s.autoupdate = ini.readBool(section, QStringLiteral("Autoupdate"), false);
    s.longevent = ini.readBool(section, QStringLiteral("longevent"), false);
    s.filter = ini.readBool(section, QStringLiteral("filter"), false);
    return s;
}

void writehistorysettings(IniDocument& ini, const HistorySettings& s) {
    for (int column = 0; column < transportColumnCount; ++column) {
        // The stored width is written, not the applied one, so a hidden column of width 80 keeps
        // 80 in the file instead of 0.
        ini.writeInteger(grid1, widthKey(column), s.columns.getwidth(column));
        ini.writeBool(grid1, shownKey(column), s.columns.getenabled(column));
    }
    ini.writeInteger(grid1, QStringLiteral("Width"), s.panelwidth);
    ini.writeInteger(QStringLiteral("Grid2"), QStringLiteral("Height"), s.zoneheight);
    ini.writeInteger(QStringLiteral("Grid3"), QStringLiteral("Height"), s.deviceheight);
    const QString section = QStringLiteral("Settings");
    ini.writeBool(section, QStringLiteral("Autoupdate"), s.autoupdate);
    ini.writeBool(section, QStringLiteral("longevent"), s.longevent);
    ini.writeBool(section, QStringLiteral("filter"), s.filter);
    // Without this marker the next read would return early and ignore the columns and switches
    // written above.
    ini.writeBool(QStringLiteral("exists"), QStringLiteral("exists"), true);
}
