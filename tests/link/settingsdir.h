#pragma once

#include "shared/link/settingsfiles.h"
#include "shared/services/inidocument.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A plant PC for the settings tests: its local data directory with "ZV2X.ini" and the shared data
// folder with the setup file, each written from ini lines and read back key by key.
class SettingsDir {
  public:
    QString iniPath() const { return settingsfiles::settingsPath(dir.localDir()); }
    QString setupPath() const { return settingsfiles::setupPath(dir.dataDir()); }

    // The lines as the suite writes them: UTF-8, CR LF, with the format entry.
    static void writeLines(const QString& path, const QStringList& lines) {
        QByteArray bytes;
        for (const QString& line :
             lines + QStringList{QStringLiteral("[FormatCheck]"),
                                 QStringLiteral("TestString=TestString-äöüß-中国")})
            bytes += line.toUtf8() + "\r\n";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + path.toStdString());
    }
    void writeIni(const QStringList& lines) const { writeLines(iniPath(), lines); }
    void writeSetup(const QStringList& lines) const { writeLines(setupPath(), lines); }

    // The ini line that names the shared data folder of this PC.
    QString dataFolderLine() const { return QStringLiteral("Datafolder=") + dir.dataDir(); }

    static std::optional<QString> value(const QString& path, const QString& section,
                                        const QString& key) {
        IniDocument ini;
        ini.open(path);
        QString text;
        if (!ini.readValue(section, key, text))
            return std::nullopt;
        return text;
    }
    std::optional<QString> iniValue(const QString& section, const QString& key) const {
        return value(iniPath(), section, key);
    }
    std::optional<QString> setupValue(const QString& section, const QString& key) const {
        return value(setupPath(), section, key);
    }

    static QByteArray bytes(const QString& path) { return fileContent(path); }

    TestDataDir dir;
};
