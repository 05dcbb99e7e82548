#pragma once

#include "shared/link/systemsetupfile.h"
#include "shared/model/zvuser.h"
#include "tests/support/testdatadir.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <tuple>

// The setup file of a test plant, written and read back as bytes.

inline const QByteArray setupFormatEntry =
    "[FormatCheck]\r\nTestString=TestString-\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F-\xE4\xB8\xAD\xE5\x9B"
    "\xBD\r\n";

// `lines` joined with CR LF, with the format entry behind them, as the setup file.
inline QString writeSetupFile(const TestDataDir& dir, const QByteArray& lines) {
    QByteArray text = lines;
    text.replace("\n", "\r\n");
    return dir.writeFile(QStringLiteral("Data/") + systemSetupFileName.toString(),
                         text + setupFormatEntry);
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// The lines of one section of a saved file, without the section line.
inline QList<QByteArray> sectionLines(const QString& path, const QByteArray& section) {
    QList<QByteArray> result;
    bool inside = false;
    for (const QByteArray& line : fileBytes(path).split('\n')) {
        const QByteArray text = line.trimmed();
        if (text.startsWith('[')) {
            inside = text == "[" + section + "]";
            continue;
        }
        if (inside && !text.isEmpty())
            result.append(text);
    }
    return result;
}

// The same in byte order, for tests that do not care where the ini store put a new key.
inline QList<QByteArray> sortedSectionLines(const QString& path, const QByteArray& section) {
    QList<QByteArray> lines = sectionLines(path, section);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The keys of one section of a saved file.
inline QList<QByteArray> sectionKeys(const QString& path, const QByteArray& section) {
    QList<QByteArray> keys;
    for (const QByteArray& line : sectionLines(path, section))
        keys.append(line.left(line.indexOf('=')));
    return keys;
}

inline auto userFields(const user& u) {
    return std::tie(u.usrnr, u.dest, u.dev, u.cc, u.name, u.phone, u.email, u.comment, u.access,
                    u.group, u.mz, u.mzdev, u.umlgrund, u.umlziel, u.destgroup, u.aktiv, u.valid,
                    u.destspeed, u.destprio, u.secrec, u.mzstop, u.mzstopdev, u.sendemail, u.pager,
                    u.pagernr);
}

inline bool sameUser(const user& a, const user& b) { return userFields(a) == userFields(b); }
