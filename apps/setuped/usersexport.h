#pragma once

#include <QDate>
#include <QString>

#include <vector>

class QPagedPaintDevice;
class TLanguage;
class UsersGrid;

// The user table's exports and printout, through the grids' shared export pieces.
namespace usersexport {

// Every row of the table, the titles first, fields separated by TAB.
bool exportcsv(const UsersGrid& grid, const QString& path, QString* error = nullptr);
// Every row of the table into one sheet.
bool exportxlsx(const UsersGrid& grid, const QString& path, QString* error = nullptr);

// The title of the printout: text 790 and the plant's headline.
QString printtitle(const TLanguage& language, const QString& headline);
// The rows up to the last one whose valid box is ticked (only the titles when none is), with
// the titles on every page, on the device as set up by the caller (landscape). `columnWidths`
// are the grid's widths on screen. Returns the page count, 0 when nothing could be printed.
int print(QPagedPaintDevice& device, const UsersGrid& grid, const TLanguage& language,
          const QString& headline, QDate date, const std::vector<int>& columnWidths);

} // namespace usersexport
