/*
 * Loads the settings into one record and writes them back, spread over two INI files: the settings
 * file in the local data directory and the setup file in the shared data folder. The settings file
 * is read first, because it names the data folder and its zone ports decide whether this PC is
 * online. The setup file then supplies the headline, the passwords and the time limit, and on an
 * offline PC the zone table as well. Writing keeps the same order, and only an online PC writes
 * the setup file. initdirs has to run before the first read, since it supplies the local directory
 * where the settings file is looked for.
 */
#include "shared/link/zvsettings.h"

#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/link/passwordcheck.h"
#include "shared/link/presencenames.h"
#include "shared/link/settingsfiles.h"
#include "shared/link/settingslog.h"
#include "shared/link/zonerules.h"
#include "shared/model/zvbasic.h"
#include "shared/services/inidocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString sectionProgram = QStringLiteral("Program");
const QString sectionDirectorys = QStringLiteral("Directorys");
const QString sectionOthers = QStringLiteral("Others");
const QString sectionCommunication = QStringLiteral("Communication");
const QString sectionExists = QStringLiteral("exists");

const QString keyCom = QStringLiteral("Com");
const QString keyCC = QStringLiteral("CC");

// Where the passwords live in the setup file's [Program] section, with their built-in values.
struct StoredPassword {
    // Plain UTF-16 pointers let the entries be constexpr; they become QStrings only where they are
    // used.
    const char16_t* key;
    const char16_t* builtIn;
};
constexpr StoredPassword password0Entry{u"password0", u"zqv"};
constexpr StoredPassword password1Entry{u"password1", u"lumotravia"};
constexpr StoredPassword serviceEntry{u"password2", u"fesok"};
constexpr StoredPassword masterEntry{u"passwordmaster", u"qobyl"};

constexpr int firstZone = 1;
// Reading and writing include zone 255, whereas the rules in zonerules.cpp stop at 254, so its
// central control number is never evened out.
constexpr int lastZone = 255;
// Serves both as the default and as the mark for no choice; see readsettingsfile.
constexpr int unsetLanguage = 255;
constexpr int32_t defaultTimeLimit = 15;
constexpr int32_t defaultSmtpPort = 25;

QString zoneSection(int zone) { return QStringLiteral("Zone%1").arg(zone); }
QString autostartKey(int i) { return QStringLiteral("Autostart%1").arg(i); }
QString zv13Key(int zone) { return QStringLiteral("zv13zone%1").arg(zone); }
QString modulName(int n) { return QStringLiteral("modul%1").arg(n); }

// A byte-sized setting. A value beyond a byte is refused with a warning instead of being cut to
// its low 8 bits: port 300 would otherwise open port 44.
uint8_t readByte(const IniDocument& ini, const QString& section, const QString& key,
                 uint8_t defaultValue) {
    // Read at full width first, so that 300 or -1 is still recognisable here; Com=300 with the
    // default 0 gives 0.
    const int32_t value = ini.readInteger(section, key, defaultValue);
    if (value >= 0 && value <= 255)
        return uint8_t(value);
    qCWarning(lcSettings).noquote()
        << QStringLiteral("%1: [%2] %3=%4 is not 0 to 255; it reads as %5.")
               .arg(ini.path(), section, key)
               .arg(value)
               .arg(defaultValue);
    return defaultValue;
}

// The mail server's certificate is checked unless the file plainly says otherwise: a damaged
// value must not quietly turn the check off.
bool readVerifyCertificate(const IniDocument& ini) {
    const QString key = QStringLiteral("smtpverifycert");
    QString value;
    if (!ini.readValue(sectionCommunication, key, value))
        return true;
    // A value that does not count as true is not yet a no. Only "false" in any letter case or "0"
    // turns the check off, so a cut-off "Fals" leaves it on.
    if (inivalue::toBool(value))
        return true;
    if (value.compare(u"false", Qt::CaseInsensitive) == 0 || value == u"0")
        return false;
    qCWarning(lcSettings).noquote()
        << QStringLiteral("%1: [%2] %3=%4 is neither True nor False; the certificate is checked.")
               .arg(ini.path(), sectionCommunication, key, value);
    return true;
}

// A folder other programs reach too: only a full path to an existing folder will do, since a
// relative one would depend on the process's current directory.
QString usableDataFolder(const QString& configured) {
    const QString none = QString::fromUtf16(settingsfiles::noFolder);
    // Both ways of writing that there is no folder return without a warning. A missing entry does
    // too, as the caller passes the marker as its default.
    if (configured == u"0" || configured == none)
        return none;
    if (!QDir::isAbsolutePath(configured) || !QFileInfo(configured).isDir()) {
        qCWarning(lcSettings).noquote()
            << QStringLiteral("The data folder \"%1\" cannot be reached; there is no data folder.")
                   .arg(configured);
        return none;
    }
    return zvpath::folder(configured);
}

// usableDataFolder turns a folder that cannot be used into the marker, so after a read this one
// comparison is enough.
bool hasDataFolder(const properties& settings) {
    return settings.dirs.dbdir != QStringView(settingsfiles::noFolder);
}

// An empty entry counts as none: it would otherwise be a password that accepts nothing.
QString readPassword(const IniDocument& setup, const StoredPassword& entry) {
    // With an empty default, a missing key and an empty entry take the same path to the built-in
    // value. What is returned may be a hash or plain text, just as the file has it.
    const QString value = setup.readString(sectionProgram, QString::fromUtf16(entry.key), {});
    return value.isEmpty() ? QString::fromUtf16(entry.builtIn) : value;
}

// A password kept in the file as plain text (written by hand, or before hashing) is written back
// hashed; an absent one stays absent, so its built-in value still applies.
void hashPlainPassword(IniDocument& setup, const StoredPassword& entry) {
    const QString key = QString::fromUtf16(entry.key);
    QString value;
    // The hash test lets this run at every save: without it a stored hash would be hashed again
    // and the password would no longer match.
    if (setup.readValue(sectionProgram, key, value) && !value.isEmpty() && !isPasswordHash(value))
        setup.writeString(sectionProgram, key, hashPassword(value));
}

// Callers may pass a null pointer when they do not want the text.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

TSettings::TSettings(TLanguage& language) : m_language(language) {}

// Takes effect once per object. A later run would replace the data folder that readsettingsfile
// has since taken from the file.
void TSettings::initdirs() {
    if (m_dirsDone)
        return;
    m_dirsDone = true;
    TZVBasic basic;
    basic.setdbdir(QString());
    m_record.dirs = basic.getzvdir();
}

// Reads both files into the record and then evens out the central controls. It clears
// m_dialogdone, which is why save sets that flag only after calling this.
void TSettings::readini() {
    m_dialogdone = false;
    // Copied before the settings file overwrites the headline and the zone table, so that
    // readsetupfile can put them back if the setup file cannot be read.
    const properties before = m_record;
    readsettingsfile();
    // Without a data folder the passwords and the time limit keep what the record already holds.
    if (hasDataFolder(m_record))
        readsetupfile(before);
    ::checkzones(m_record);
}

void TSettings::readsettingsfile() {
    properties& r = m_record;
    const QString path = settingsfiles::settingsPath(r.dirs.localdir);
    IniDocument ini;
    // A file that does not exist is no error and gives no warning. In both cases reading goes on
    // with the defaults.
    if (!ini.open(path) && QFileInfo::exists(path))
        qCWarning(lcSettings).noquote()
            << ini.errorString() + QStringLiteral("; every setting takes its default.");
    m_portnames = SerialPortNames(ini);

    r.remote = ini.readBool(sectionProgram, QStringLiteral("Remote"), false);
    const uint8_t language =
        readByte(ini, sectionProgram, QStringLiteral("Language"), unsetLanguage);
    // A missing, refused or stored 255 means that no language is chosen, and the current one of
    // the language object is taken.
    r.language = language == unsetLanguage ? m_language.getlanguage() : language;
    r.headline = ini.readString(sectionProgram, QStringLiteral("Headline"), QString());
    r.release =
        ini.readString(sectionProgram, QStringLiteral("Release"), QStringLiteral("2.0.0.0"));
    for (int i = 0; i < int(r.autostart.size()); ++i)
        r.autostart[i] = ini.readBool(sectionProgram, autostartKey(i), false);

    // Replaces the folder in the record with a usable one or the marker; readini decides by it
    // whether there is a setup file to read.
    r.dirs.dbdir = usableDataFolder(ini.readString(sectionDirectorys, QStringLiteral("Datafolder"),
                                                   QString::fromUtf16(settingsfiles::noFolder)));

    // Derived from the ports instead of being stored: a port in a single zone makes this the
    // online PC. The loop must finish before the flag is tested below.
    r.onlinepc = false;
    for (int n = firstZone; n <= lastZone; ++n) {
        r.com[n] = ComPort{readByte(ini, zoneSection(n), keyCom, 0)};
        r.cc[n] = readByte(ini, zoneSection(n), keyCC, 0);
        if (r.com[n] != noComPort)
            r.onlinepc = true;
    }

    // Off the online PC only setclock and setTAN are reset; the zv13zone, mail and pager fields
    // keep what the record held.
    if (r.onlinepc) {
        r.setclock = ini.readBool(sectionOthers, QStringLiteral("setclock"), false);
        r.setTAN = ini.readBool(sectionOthers, QStringLiteral("setTAN"), false);
        // This table is read from index 0, unlike the zone table, which starts at 1.
        for (int n = 0; n < properties::tableSize; ++n)
            r.zv13zone[n] = readByte(ini, sectionOthers, zv13Key(n), 0);
        const auto text = [&](const char* key) {
            return ini.readString(sectionCommunication, QString::fromLatin1(key), QString());
        };
        r.errormail = readByte(ini, sectionCommunication, QStringLiteral("errormail"), 0);
        r.smtpserver = text("smtpserver");
        r.smtpport =
            ini.readInteger(sectionCommunication, QStringLiteral("smtpport"), defaultSmtpPort);
        r.smtpverifycert = readVerifyCertificate(ini);
        r.smtpuser = text("smtpuser");
        // False turns the stored form back into the password; writesettingsfile passes true for
        // the opposite direction.
        r.smtppwd = ::codepwd(text("smtppwd"), false);
        r.smtpsendemail = text("smtpsendemail");
        r.smtpsendname = text("smtpsendname");
        r.errormailadr = text("errormailadr");
        r.errormailtxt = text("errormailtxt");
        r.errorpager = readByte(ini, sectionCommunication, QStringLiteral("errorpager"), 0);
        r.pagernr = text("pagernr");
        r.pagermsg = text("pagermsg");
    } else {
        r.setclock = false;
        r.setTAN = false;
    }

    r.swcancel = ini.readBool(sectionOthers, QStringLiteral("swcancel"), false);
    r.morvekcount = ini.readBool(sectionOthers, QStringLiteral("morvekcount"), false);
    r.transparent = ini.readBool(sectionOthers, QStringLiteral("transparent"), true);
    r.exists = ini.readBool(sectionExists, sectionExists, false);
    // Section and key have the same name, so entry 3 is the key modul3 in the section [modul3].
    for (int n = 0; n < properties::tableSize; ++n)
        r.modul[n] = ini.readBool(modulName(n), modulName(n), false);
}

// Lays the plant-wide settings over what the settings file gave. It relies on onlinepc being
// settled already, and takes the earlier record for the case that the file is there but cannot be
// opened.
void TSettings::readsetupfile(const properties& before) {
    properties& r = m_record;
    const QString path = settingsfiles::setupPath(r.dirs.dbdir);
    IniDocument setup;
    // A file that does not exist passes this test. Each read below then gives its default, so a
    // new data folder starts with the built-in passwords, an empty headline and a limit of 15.
    if (!setup.open(path) && QFileInfo::exists(path)) {
        // The plant-wide settings read before stay: a file being replaced or a network hiccup
        // must not turn passwords into their defaults or empty the zone table. Passwords and the
        // time limit come from this file alone; the headline and the zone table were just read
        // from "ZV2X.ini" and go back to what this file gave them.
        qCWarning(lcSettings).noquote()
            << setup.errorString() + QStringLiteral("; the plant-wide settings read before stay.");
        r.headline = before.headline;
        // An online PC keeps the table just read from its own settings file.
        if (!r.onlinepc) {
            r.com = before.com;
            r.cc = before.cc;
        }
        return;
    }
    // Replaces the headline from the settings file, even with an empty one.
    r.headline = setup.readString(sectionProgram, QStringLiteral("Headline"), QString());
    r.passwords[password0] = readPassword(setup, password0Entry);
    r.passwords[password1] = readPassword(setup, password1Entry);
    r.passwords[servicePassword] = readPassword(setup, serviceEntry);
    r.masterpassword = readPassword(setup, masterEntry);
    r.trtimeerror =
        setup.readInteger(sectionOthers, QStringLiteral("trtimeerror"), defaultTimeLimit);
    // An offline PC has no ports of its own and takes over the plant's table. onlinepc stays false
    // although the record now holds ports, because it is about the ports in this PC's own file.
    if (!r.onlinepc) {
        for (int n = firstZone; n <= lastZone; ++n) {
            r.com[n] = ComPort{readByte(setup, zoneSection(n), keyCom, 0)};
            r.cc[n] = readByte(setup, zoneSection(n), keyCC, 0);
        }
    }
}

// The settings file must be written first, since that sets the onlinepc tested below. If the setup
// file then fails, the settings file has already been written. An offline PC, or one without a
// data folder, succeeds with the first file alone.
bool TSettings::writeini(QString* error) {
    if (!writesettingsfile(error))
        return false;
    if (m_record.onlinepc && hasDataFolder(m_record))
        return writesetupfile(error);
    return true;
}

bool TSettings::writesettingsfile(QString* error) {
    properties& r = m_record;
    const QString path = settingsfiles::settingsPath(r.dirs.localdir);
    if (path.isEmpty()) {
        setError(error, QStringLiteral("The local data directory is not known; %1 is not written.")
                            .arg(QString::fromUtf16(settingsfiles::settingsFileName)));
        return false;
    }
    // Set by the zone loop inside the lambda and used twice: by the block after that loop and,
    // once the update is over, for onlinepc.
    bool online = false;
    // The lambda edits the document loaded from the file, so entries it does not name, such as
    // Remote, zv13zone and the modul sections, stay as the file has them.
    const bool written = IniDocument::update(
        path,
        [&](IniDocument& ini) {
            ini.writeBool(sectionExists, sectionExists, true);
            ini.writeInteger(sectionProgram, QStringLiteral("Language"), r.language);
            ini.writeString(sectionProgram, QStringLiteral("Headline"), r.headline);
            ini.writeString(sectionProgram, QStringLiteral("Release"), r.release);
            for (int i = 0; i < int(r.autostart.size()); ++i)
                ini.writeBool(sectionProgram, autostartKey(i), r.autostart[i]);
            ini.writeString(sectionDirectorys, QStringLiteral("Datafolder"), r.dirs.dbdir);
            for (int n = firstZone; n <= lastZone; ++n) {
                ini.writeInteger(zoneSection(n), keyCom, static_cast<uint8_t>(r.com[n]));
                ini.writeInteger(zoneSection(n), keyCC, r.cc[n]);
                if (r.com[n] != noComPort)
                    online = true;
            }
            // Without a port these entries are left alone, so mail and pager settings already in
            // the file survive.
            if (online) {
                ini.writeBool(sectionOthers, QStringLiteral("setclock"), r.setclock);
                ini.writeBool(sectionOthers, QStringLiteral("setTAN"), r.setTAN);
                const auto text = [&](const char* key, const QString& value) {
                    ini.writeString(sectionCommunication, QString::fromLatin1(key), value);
                };
                ini.writeInteger(sectionCommunication, QStringLiteral("errormail"), r.errormail);
                text("smtpserver", r.smtpserver);
                ini.writeInteger(sectionCommunication, QStringLiteral("smtpport"), r.smtpport);
                ini.writeBool(sectionCommunication, QStringLiteral("smtpverifycert"),
                              r.smtpverifycert);
                text("smtpuser", r.smtpuser);
                text("smtppwd", ::codepwd(r.smtppwd, true));
                text("smtpsendemail", r.smtpsendemail);
                text("smtpsendname", r.smtpsendname);
                text("errormailadr", r.errormailadr);
                text("errormailtxt", r.errormailtxt);
                ini.writeInteger(sectionCommunication, QStringLiteral("errorpager"), r.errorpager);
                text("pagernr", r.pagernr);
                text("pagermsg", r.pagermsg);
            }
            ini.writeBool(sectionOthers, QStringLiteral("swcancel"), r.swcancel);
            ini.writeBool(sectionOthers, QStringLiteral("morvekcount"), r.morvekcount);
            ini.writeBool(sectionOthers, QStringLiteral("transparent"), r.transparent);
            // The last write of this key decides: it ends up as r.exists, which save sets to true
            // beforehand.
            ini.writeBool(sectionExists, sectionExists, r.exists);
        },
        error, IniDocument::NewFile::Private);
    // writeini reads this next to decide whether the setup file is written too.
    r.onlinepc = online;
    return written;
}

// Reached from writeini only on an online PC with a data folder, so the zone table written here is
// that PC's own.
bool TSettings::writesetupfile(QString* error) {
    const properties& r = m_record;
    // Hashed before the file is locked, since the setup editor may be waiting for it; plain
    // passwords found in the file can only be hashed once it is loaded.
    const QString firstPassword = storedPassword(r.passwords[password0]);
    return IniDocument::update(
        settingsfiles::setupPath(r.dirs.dbdir),
        [&](IniDocument& setup) {
            setup.writeString(sectionProgram, QStringLiteral("Headline"), r.headline);
            // None is known before the first save of a new installation: the entry then stays
            // as the file has it, and its built-in value still applies.
            if (firstPassword.isEmpty())
                hashPlainPassword(setup, password0Entry);
            else
                setup.writeString(sectionProgram, QString::fromUtf16(password0Entry.key),
                                  firstPassword);
            // These three are not written from the record; the file's own values stay and are at
            // most hashed. A change made to them in the file since the last read is therefore not
            // undone by a save.
            hashPlainPassword(setup, password1Entry);
            hashPlainPassword(setup, serviceEntry);
            hashPlainPassword(setup, masterEntry);
            // This is the table that offline PCs read back in readsetupfile.
            for (int n = firstZone; n <= lastZone; ++n) {
                setup.writeInteger(zoneSection(n), keyCom, static_cast<uint8_t>(r.com[n]));
                setup.writeInteger(zoneSection(n), keyCC, r.cc[n]);
            }
            setup.writeInteger(sectionOthers, QStringLiteral("trtimeerror"), r.trtimeerror);
        },
        error, IniDocument::NewFile::Private);
}

// Reads the files again, so changes in the record that were not saved are dropped. The state read
// becomes m_previous, the base for later comparisons, and the caller gets a copy.
properties TSettings::getproperties() {
    readini();
    m_previous = m_record;
    return m_record;
}

// Works on the object's own record and may change its central control numbers, even when the
// answer is false.
bool TSettings::checkzones() { return ::checkzones(m_record); }

uint8_t TSettings::getcomzone(int zone) const { return ::getcomzone(m_record, zone); }

bool TSettings::frontendrunning() const {
    return windowexists(presence::title(presence::mainProgram));
}

bool TSettings::windowexists(const QString& title) const {
    // Without the local data directory the lock files cannot be found; nothing is present.
    if (m_record.dirs.localdir.isEmpty())
        return false;
    return windowPresent(m_record.dirs.localdir, title);
}

// Writes the record, then reads it back, so that it holds what a fresh start would find: passwords
// in their stored form, an unusable data folder replaced by the marker, central controls evened
// out. When writing fails, m_saved, m_previous and m_dialogdone stay as they were.
bool TSettings::save(QString* error) {
    // Set before writing, so that the file itself records that settings have been saved.
    m_record.exists = true;
    if (!writeini(error))
        return false;
    m_saved = true;
    readini();
    // The saved state becomes the new base, so a later comparison shows only what changed after
    // this save.
    m_previous = m_record;
    // Must follow readini, which clears the flag.
    m_dialogdone = true;
    return true;
}
