/*
 * Reads and writes the panel's settings as an ini file and keeps the current set in a store shared
 * between threads. The store's methods copy the set out, work on the copy and put it back, so file
 * access runs outside the lock. The folders have to be known before the file can be found, which
 * is why loadoptions calls takefolders first. Both lists are stored as numbered keys closed by -1,
 * and reader and writer must agree on that form.
 */
#include "apps/panel/paneloptions.h"

#include "apps/panel/panellog.h"
#include "platform/zvpath.h"
#include "shared/link/passwordcheck.h"
#include "shared/link/smtppassword.h"
#include "shared/model/zvbasic.h"
#include "shared/services/inidocument.h"
#include "shared/services/language.h"

namespace {

const QString program = QStringLiteral("Program");
const QString destinations = QStringLiteral("Destinations");
const QString devices = QStringLiteral("Devices");
constexpr int32_t endOfList = -1;

QString columnsSection(int grid) { return QStringLiteral("Columns") + QString::number(grid); }

} // namespace

// Leaving out 255 also keeps the id 0xFFFF, which is -1 and closes the list, from ever being a
// device.
bool validAlertDevice(int32_t zone, int32_t address) {
    return zone >= 0 && zone <= 254 && address >= 0 && address <= 254;
}

QString panelOptionsPath(const QString& localdir) {
    return zvpath::join(localdir, QStringLiteral("Panel2X.ini"));
}

void readPanelOptions(const QString& path, PanelOptions& options) {
    IniDocument ini;
    ini.open(path);
    const int language = ini.readInteger(program, QStringLiteral("Language"), 255);
    // Numbers that do not fit a byte become 255, which loadoptions takes as "keep the language
    // already loaded".
    options.language = static_cast<uint8_t>(language >= 0 && language <= 255 ? language : 255);
    options.timeout = ini.readInteger(program, QStringLiteral("Timeout"), 0);
    options.dirs.dbdir =
        ini.readString(program, QStringLiteral("Datafolder"), QStringLiteral("none"));
    // A file written before hashing holds the password in its reversible form: it is taken as
    // plain text and hashed at the next save.
    const QString password = ini.readString(program, QStringLiteral("Password"), QString());
    options.password = isPasswordHash(password) ? password : codepwd(password, false);
    options.statname = ini.readString(program, QStringLiteral("Statname"), QStringLiteral(" - "));
    options.extconfirm = ini.readBool(program, QStringLiteral("ExtConfirm"), false);
    options.autoconfirm = ini.readBool(program, QStringLiteral("AutoConfirm"), false);
    options.autoconfirmtime = ini.readInteger(program, QStringLiteral("AutoConfirmTime"),
                                              PanelOptions::autoConfirmDefault);

    // Emptied first, since readoptions passes in the current set and its entries would otherwise
    // be doubled.
    options.destinations.clear();
    for (int i = 0; i < PanelOptions::maxDestinations; ++i) {
        // A missing key reads as the end mark too, so the list ends at the first gap: without
        // dest2, dest3 is not reached.
        const int32_t dest = ini.readHex(destinations, QStringLiteral("dest%1").arg(i), endOfList);
        if (dest == endOfList)
            break;
        options.destinations.push_back(dest);
    }

    options.alertdevices.clear();
    int dropped = 0;
    for (int i = 0; i < PanelOptions::maxAlertDevices; ++i) {
        // The upper 16 bits hold the id and the lower 16 the alert bits: 0x02050081 is zone 2,
        // address 5, bits 0x81. A missing key gives 0xFFFFFFFF, whose id of -1 ends the list.
        const auto value =
            static_cast<uint32_t>(ini.readHex(devices, QStringLiteral("dev%1").arg(i), endOfList));
        const auto id = static_cast<int16_t>(value >> 16);
        if (id == -1)
            break;
        // Made unsigned before the shift, because an id with a zone from 128 on is negative and
        // would give a negative zone.
        const auto zone = static_cast<uint16_t>(id) >> 8;
        const auto address = static_cast<uint16_t>(id) & 0xFF;
        if (!validAlertDevice(zone, address)) {
            // A dropped entry does not end the list; the ones after it are still read and move up
            // a number at the next save.
            ++dropped;
            continue;
        }
        options.alertdevices.push_back({id, static_cast<uint16_t>(value & 0xFFFF)});
    }
    if (dropped > 0)
        qCWarning(panelCategory) << "dropped" << dropped
                                 << "alert devices of zone or address 255 from" << path;

    // The two grids alternate in the array: column 3 of grid 1 is entry 7. The writer uses the
    // same index.
    for (int grid = 0; grid < 2; ++grid)
        for (int c = 0; c < PanelOptions::gridColumns; ++c)
            options.visible[2 * c + grid] =
                ini.readBool(columnsSection(grid), QStringLiteral("show%1").arg(c), true);

    const int port = ini.readInteger(QStringLiteral("modul0"), QStringLiteral("Com"), 0);
    // A port number outside 0 to 255 switches the reading module off instead of being cut down to
    // some other port.
    options.modulport = static_cast<uint8_t>(port >= 0 && port <= 255 ? port : 0);
    options.fairoffset = 0;
}

bool writePanelOptions(const QString& path, const PanelOptions& options, QString* error) {
    // Hashed before the file is locked: the hash takes a while by design.
    const QString password = storedPassword(options.password);
    return IniDocument::update(
        path,
        [&](IniDocument& ini) {
            ini.writeInteger(program, QStringLiteral("Language"), options.language);
            ini.writeInteger(program, QStringLiteral("Timeout"), options.timeout);
            ini.writeString(program, QStringLiteral("Datafolder"), options.dirs.dbdir);
            ini.writeString(program, QStringLiteral("Password"), password);
            ini.writeString(program, QStringLiteral("Statname"), options.statname);
            int i = 0;
            for (; i < static_cast<int>(options.destinations.size()) &&
                   i < PanelOptions::maxDestinations;
                 ++i)
                ini.writeHex(destinations, QStringLiteral("dest%1").arg(i),
                             options.destinations[i]);
            // The mark cuts off entries left from a longer list: after a save of three, dest3
            // holds -1 and an old dest4 stays in the file unread. A full list of 512 gets no mark,
            // as the reader stops there by itself.
            if (i < PanelOptions::maxDestinations)
                ini.writeHex(destinations, QStringLiteral("dest%1").arg(i), endOfList);
            int d = 0;
            for (; d < static_cast<int>(options.alertdevices.size()) &&
                   d < PanelOptions::maxAlertDevices;
                 ++d) {
                const AlertDevice& device = options.alertdevices[d];
                // The id passes through uint16_t so that a negative one does not spread its sign:
                // zone 200, address 5 and bits 0x80 give 0xC8050080.
                const uint32_t value =
                    static_cast<uint32_t>(static_cast<uint16_t>(device.id)) << 16 | device.bits;
                ini.writeHex(devices, QStringLiteral("dev%1").arg(d), static_cast<int32_t>(value));
            }
            if (d < PanelOptions::maxAlertDevices)
                ini.writeHex(devices, QStringLiteral("dev%1").arg(d), endOfList);
            for (int grid = 0; grid < 2; ++grid)
                for (int c = 0; c < PanelOptions::gridColumns; ++c)
                    ini.writeBool(columnsSection(grid), QStringLiteral("show%1").arg(c),
                                  options.visible[2 * c + grid]);
            ini.writeBool(program, QStringLiteral("ExtConfirm"), options.extconfirm);
            ini.writeInteger(QStringLiteral("modul255"), QStringLiteral("messeoffset"),
                             options.fairoffset);
            ini.writeBool(program, QStringLiteral("AutoConfirm"), options.autoconfirm);
            ini.writeInteger(program, QStringLiteral("AutoConfirmTime"), options.autoconfirmtime);
        },
        error, IniDocument::NewFile::Private);
}

void TOptions::takefolders() {
    PanelOptions options = getoptions();
    // Folders already set are kept, so a repeated loadoptions stays with the same file.
    if (!options.dirs.localdir.isEmpty())
        return;
    TZVBasic basic;
    basic.setdbdir(QString());
    // Only these two folders are taken over; the data folder comes from the options file.
    options.dirs.progdir = basic.getzvdir().progdir;
    options.dirs.localdir = basic.getzvdir().localdir;
    setoptions(options);
}

void TOptions::loadoptions() {
    takefolders();
    PanelOptions options = getoptions();
    readPanelOptions(panelOptionsPath(options.dirs.localdir), options);
    TLanguage& language = TLanguage::instance();
    // 255 is replaced by the language in use, and what setlanguage returns is stored, so a later
    // save writes that value.
    options.language =
        language.setlanguage(options.language == 255 ? language.getlanguage() : options.language);
    // Stored only now, so other threads see either the old set or the finished one.
    setoptions(options);
}

// Needs the local folder to be set already, as it does not call takefolders. It does not load the
// language either, so a 255 from the file stays in the store.
void TOptions::readoptions() {
    PanelOptions options = getoptions();
    readPanelOptions(panelOptionsPath(options.dirs.localdir), options);
    setoptions(options);
}

bool TOptions::writeoptions(QString* error) {
    // The file is written from a copy, so the password hashed for it does not come back into the
    // store.
    const PanelOptions options = getoptions();
    return writePanelOptions(panelOptionsPath(options.dirs.localdir), options, error);
}

// Returns a copy made under the lock; a reference would let callers read the set while another
// thread replaces it.
PanelOptions TOptions::getoptions() const {
    const std::lock_guard lock(m_mutex);
    return m_options;
}

// Replaces the whole set, so callers start from getoptions and change only the fields they mean
// to.
void TOptions::setoptions(const PanelOptions& options) {
    const std::lock_guard lock(m_mutex);
    m_options = options;
}
