/*
 * Turns the user grid into a CSV file, a spreadsheet or a printout. Each way out takes a GridTable
 * snapshot from the grid and hands it to a shared writer, so the cells look the same in all three
 * and the grid is not changed.
 */
#include "apps/setuped/usersexport.h"

#include "apps/setuped/usersgrid.h"
#include "shared/services/language.h"
#include "shared/ui/csvexport.h"
#include "shared/ui/gridexportprint.h"
#include "shared/ui/xlsxfile.h"

namespace usersexport {

namespace {

const QString sheetName = QStringLiteral("Users");
const QString dateFormat = QStringLiteral("dd/MM/yyyy");

} // namespace

bool exportcsv(const UsersGrid& grid, const QString& path, QString* error) {
    return csvexport::writecsvfile(path, grid.table(), u'\t', error);
}

bool exportxlsx(const UsersGrid& grid, const QString& path, QString* error) {
    return writexlsxfile(path, grid.table(), sheetName, error);
}

QString printtitle(const TLanguage& language, const QString& headline) {
    return language.gettext(userstexts::printTitle) + QStringLiteral("   ") + headline;
}

int print(QPagedPaintDevice& device, const UsersGrid& grid, const TLanguage& language,
          const QString& headline, QDate date, const std::vector<int>& columnWidths) {
    GridPrintOptions options;
    options.title = printtitle(language, headline);
    options.date = date.toString(dateFormat);
    options.columnWidths = columnWidths;
    // lastvalidrow() is an index and table() wants a count: last ticked row 4 prints 5 rows,
    // unticked ones between included, and -1 gives 0 rows.
    return printgrid(device, grid.table(grid.lastvalidrow() + 1), options);
}

} // namespace usersexport
