#pragma once

#include <QString>
#include <QStringList>

// What DravikIF reads from the PC's settings file "ZV2X.ini" (section modul0 and the shared
// data folder): the mixers and the two customer tables.
struct CustIfConfig {
    QStringList mixerIds;
    QString outTable;
    QString inTable;
    QString dataFolder; // with a trailing separator
};

struct CustIfConfigResult {
    bool ok = false;
    CustIfConfig config;
    // The messages for the user, in the order they are shown, when !ok.
    QStringList messages;
};

namespace custifconfig {

inline constexpr char16_t cannotOpen[] = u"Konfigurationsdatei kann nicht geöffnet werden!";
inline constexpr char16_t noMixers[] = u"Mischeranzahl = 0!";
inline constexpr char16_t namesMissing[] =
    u"Zelva Datenbank-Verzeichnis oder Dravik Datenbanken nicht angegeben!";
inline constexpr char16_t programEnds[] = u"Fehler in Konfigurationsdatei! Programm wird beendet!";

// The names go into the statements as identifiers, so only a plain identifier is taken: a letter
// followed by letters, digits, "_", "$" or "#", optionally after a schema name of that form and
// ".".
bool isTableName(const QString& name);

// Reads "ZV2X.ini" of the local data directory.
CustIfConfigResult readConfig(const QString& localdir);

} // namespace custifconfig
