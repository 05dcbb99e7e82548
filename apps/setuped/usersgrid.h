#pragma once

#include "apps/setuped/userscolumns.h"
#include "shared/model/zvuser.h"
#include "shared/ui/gridexporttable.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class DeviceCache;
class TLanguage;
class TSetup;

// One cell of the user table: its text and, in the check-box columns, the box.
struct UserCell {
    QString text;
    bool checked = false;
};
using UserRow = std::array<UserCell, userscolumns::count>;

// The user table without its window: one row per user slot (row n shows user n, numbered
// n + 1 on screen), filled from the users in memory, and every edit of a row taken back into
// them at once. The users reach the setup file only through sortandsave().
class UsersGrid {
  public:
    // `loadcache` fills the device cache from the setup file as last saved; it runs at every
    // fill, so the station names follow the file.
    UsersGrid(TSetup& setup, DeviceCache& cache, const TLanguage& language,
              std::function<void()> loadcache);

    // Empties every row and writes the valid users into theirs.
    void fill();
    const UserRow& row(int n) const { return m_rows[static_cast<size_t>(n)]; }
    QStringList titles() const;

    // A cell edited to `text`: the row goes back into user n.
    void edittext(int n, int column, const QString& text);
    // A check box clicked to `checked`: the row goes back into user n.
    void clickcheck(int n, int column, bool checked);
    // The choices of a pick-list column in row n, "---" first.
    QStringList picklist(int n, int column);

    // Packs, orders and writes the users into the setup file, then fills again. False with the
    // reason in `error` when the file could not be written (the rows are filled all the same,
    // from the users as packed in memory).
    bool sortandsave(QString* error = nullptr);

    // The last row whose valid box is ticked, -1 when none.
    int lastvalidrow() const;
    // The first `rows` rows (all of them by default) as the exports and the printout take them.
    GridTable table(int rows = userCount) const;

  private:
    void takerow(int n, int clicked);

    TSetup& m_setup;
    DeviceCache& m_cache;
    const TLanguage& m_language;
    std::function<void()> m_loadcache;
    std::vector<UserRow> m_rows;
};
