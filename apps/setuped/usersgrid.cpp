/*
 * Keeps the user table as rows of text and check boxes and translates between them and the users
 * in memory. fill() goes from users to rows, takerow() from one edited row back to its user, and
 * each edit passes through the latter. Both directions look up station names in the shared device
 * cache, whose name list is rebuilt for the purpose at hand, so the order of building and reading
 * it matters. Exports and printing read the rows, not the users.
 */
#include "apps/setuped/usersgrid.h"

#include "apps/setuped/devicecache.h"
#include "apps/setuped/usersrules.h"
#include "shared/link/setupuserrecord.h"
#include "shared/link/zvsetup.h"
#include "shared/model/zvuser.h"
#include "shared/services/language.h"

#include <algorithm>
#include <utility>

using namespace userscolumns;
using namespace usersrules;

namespace {

// Stands for no choice in a pick list, ends the cache's name list in picklist() and counts as
// empty access in takerow().
const QString nothing = QStringLiteral("---");
constexpr uint16_t noDevice = 65535;
constexpr uint8_t noCc = 255;

QString text(const std::u16string& value) { return QString::fromStdU16String(value); }
std::u16string text(const QString& value) { return value.toStdU16String(); }

UserRow emptyrow(int n) {
    UserRow row;
    row[RowNumber].text = QString::number(n + 1);
    return row;
}

// The number shown comes from usrnr, so it has to agree with the slot the row is stored in.
UserRow userrow(const user& u, const DeviceCache& cache, const TLanguage& language) {
    UserRow row = emptyrow(u.usrnr);
    row[Valid].checked = true;
    row[Aktiv].checked = u.aktiv;
    row[Dest].text = desttext(u.dest);
    row[Name].text = text(u.name);
    row[Dev].text = stationname(u.dev, u.cc, cache);
    row[Mz].text = mztext(u.mz);
    row[MzDev].text = stationname(u.mzdev, u.cc, cache);
    row[MzStop].text = mzstoptext(u.mzstop, language);
    row[MzStopDev].text = stationname(u.mzstopdev, u.cc, cache);
    row[Umlgrund].text = umlgrundtext(u.umlgrund, language);
    row[Umlziel].text = umlzieltext(u.umlziel);
    row[DestGroup].text = bytetext(u.destgroup);
    row[DestSpeed].text = bytetext(u.destspeed);
    row[DestPrio].text = bytetext(u.destprio);
    row[Access].text = accesstext(u.access);
    row[Group].text = bytetext(u.group);
    row[Secrec].text = secrectext(u.secrec, language);
    row[Phone].text = text(u.phone);
    row[Email].text = text(u.email);
    row[SendEmail].checked = u.sendemail != 0;
    row[Comment].text = text(u.comment);
    row[PagerNr].text = text(u.pagernr);
    row[Pager].checked = u.pager != 0;
    return row;
}

// The device id of the name in the list of every cache entry; none when no entry has it.
uint16_t deviceof(const DeviceCache& cache, const QString& name) {
    // The id sits in the low 16 bits and the cc above them: 131077 = 2 * 65536 + 5 is device 5 of
    // cc 2. Only the device is kept here.
    const int32_t found = cache.finddevicename(name);
    return found < 0 ? noDevice : static_cast<uint16_t>(found & 0xFFFF);
}

} // namespace

UsersGrid::UsersGrid(TSetup& setup, DeviceCache& cache, const TLanguage& language,
                     std::function<void()> loadcache)
    : m_setup(setup), m_cache(cache), m_language(language), m_loadcache(std::move(loadcache)) {
    for (int n = 0; n < userCount; ++n)
        m_rows.push_back(emptyrow(n));
}

void UsersGrid::fill() {
    // Must come first, because userrow() takes the station names from the cache.
    m_loadcache();
    // Rows are emptied before the users go in, so a slot whose user is no longer valid keeps
    // nothing of the old one.
    for (int n = 0; n < userCount; ++n)
        m_rows[static_cast<size_t>(n)] = emptyrow(n);
    for (int n = 0; n < m_setup.usercount(); ++n) {
        const user u = m_setup.getuser(n);
        if (u.valid)
            m_rows[static_cast<size_t>(n)] = userrow(u, m_cache, m_language);
    }
}

QStringList UsersGrid::titles() const {
    QStringList titles;
    for (int number : titleTexts)
        titles << m_language.gettext(number);
    return titles;
}

void UsersGrid::edittext(int n, int column, const QString& text) {
    m_rows[static_cast<size_t>(n)][static_cast<size_t>(column)].text = text;
    // RowNumber stands for "no check box clicked", so neither the Valid nor the Aktiv case of
    // takerow() applies.
    takerow(n, RowNumber);
}

void UsersGrid::clickcheck(int n, int column, bool checked) {
    m_rows[static_cast<size_t>(n)][static_cast<size_t>(column)].checked = checked;
    takerow(n, column);
}

QStringList UsersGrid::picklist(int n, int column) {
    QStringList choices{nothing};
    // Reads whatever list was built last, so each case builds its own list before calling this.
    const auto names = [&] {
        for (int k = 0; k < DeviceCache::size; ++k) {
            const QString name = m_cache.getdevicename(k);
            if (name == nothing)
                break;
            choices << name;
        }
    };
    switch (column) {
    case Dev:
        m_cache.BuildDeviceNameList(DeviceCache::NameMode::Stations);
        names();
        break;
    case MzDev:
    case MzStopDev:
        // The cc is that of the user in memory, which takerow() sets from the station in Dev; a
        // new station there changes the choices here.
        m_cache.BuildDeviceNameList(DeviceCache::NameMode::StationsOfCc, m_setup.getuser(n).cc);
        names();
        break;
    default:
        choices << fixedchoices(column, m_language);
        break;
    }
    return choices;
}

void UsersGrid::takerow(int n, int clicked) {
    UserRow& row = m_rows[static_cast<size_t>(n)];
    // picklist() may have left a list of stations only, or of one cc; names from other entries
    // would not be found in it.
    m_cache.BuildDeviceNameList(DeviceCache::NameMode::All);
    // A ticked row starts from its user in memory, so fields without a column survive the edit. An
    // unticked one starts from the defaults.
    user u =
        row[Valid].checked ? m_setup.getuser(n) : setupfile::defaultuser(static_cast<uint16_t>(n));
    u.usrnr = static_cast<uint16_t>(n);
    // A click on Valid empties the three texts that decide below, so the row ends up unticked
    // whichever way the box was clicked. A user comes into being by entering a destination, name
    // or access.
    if (clicked == Valid) {
        row[Dest].text.clear();
        row[Name].text.clear();
        row[Access].text.clear();
    }
    const bool filled = !row[Dest].text.isEmpty() || !row[Name].text.isEmpty() ||
                        (!row[Access].text.isEmpty() && row[Access].text != nothing);
    row[Valid].checked = filled;
    // Aktiv keeps the clicked state only in a filled row; after any other edit it follows filled,
    // so changing a name ticks it again.
    if (!filled || clicked != Aktiv)
        row[Aktiv].checked = filled;
    u.valid = filled;
    u.aktiv = row[Aktiv].checked;

    // The parsed values go into the user only; apart from Dev below, the cells keep the text as
    // entered until the next fill().
    u.dest = parsedest(row[Dest].text);
    u.name = text(row[Name].text);
    const int32_t station = m_cache.finddevicename(row[Dev].text);
    u.dev = station < 0 ? noDevice : static_cast<uint16_t>(station & 0xFFFF);
    u.cc = station < 0 ? noCc : static_cast<uint8_t>(station >> 16);
    // noDevice has this bit set too, so an unknown station name turns into "---" in the cell.
    if (u.dev & 0x80)
        row[Dev].text = nothing;
    u.mz = parsemz(row[Mz].text);
    u.mzdev = deviceof(m_cache, row[MzDev].text);
    u.mzstop = parsemzstop(row[MzStop].text, m_language);
    u.mzstopdev = deviceof(m_cache, row[MzStopDev].text);
    u.umlgrund = parseumlgrund(row[Umlgrund].text, m_language);
    u.umlziel = parseumlziel(row[Umlziel].text);
    u.destgroup = parsebyte(row[DestGroup].text);
    u.destspeed = parsebyte(row[DestSpeed].text);
    u.destprio = parsebyte(row[DestPrio].text);
    u.access = parseaccess(row[Access].text);
    u.group = parsebyte(row[Group].text);
    u.secrec = parsesecrec(row[Secrec].text, m_language);
    u.phone = text(row[Phone].text);
    u.email = text(row[Email].text);
    u.sendemail = row[SendEmail].checked ? 1 : 0;
    u.comment = text(row[Comment].text);
    u.pagernr = text(row[PagerNr].text);
    u.pager = row[Pager].checked ? 1 : 0;
    m_setup.setuser(n, u);
}

bool UsersGrid::sortandsave(QString* error) {
    const bool saved = m_setup.saveusers(error);
    // Saving can move users to other slots, so a row number taken before this call may now mean
    // another user.
    fill();
    return saved;
}

int UsersGrid::lastvalidrow() const {
    for (int n = userCount - 1; n >= 0; --n) {
        if (m_rows[static_cast<size_t>(n)][Valid].checked)
            return n;
    }
    return -1;
}

GridTable UsersGrid::table(int rows) const {
    GridTable table{titles(), {}};
    // The clamp keeps any count within the rows: -5 gives none, and too large a count gives them
    // all.
    for (int n = 0; n < std::clamp(rows, 0, userCount); ++n) {
        const UserRow& row = m_rows[static_cast<size_t>(n)];
        std::vector<GridCell> cells;
        // The row number goes out as a number, not text, so the loop starts at the column after it
        // and the cells still line up with the titles.
        cells.push_back(GridCell::numbercell(n + 1));
        for (int c = Valid; c < count; ++c) {
            const UserCell& cell = row[static_cast<size_t>(c)];
            cells.push_back(ischeck(c) ? GridCell::checkcell(cell.checked)
                                       : GridCell::textcell(cell.text));
        }
        table.rows.push_back(std::move(cells));
    }
    return table;
}
