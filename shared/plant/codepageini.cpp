/*
 * Reads and writes ini files in Windows-1252 while still accepting files in the UTF-8 form of
 * IniDocument's own store. load picks the decoder from the bytes it finds, and save writes the
 * code page form. update runs load, the caller's edit and save under one file lock, so that two
 * updates using it cannot overwrite each other's changes.
 */
#include "shared/plant/codepageini.h"

#include "shared/plant/plantlog.h"
#include "shared/services/filelock.h"
#include "shared/services/inifallback.h"
#include "shared/services/windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace codepageini {

namespace {

bool fail(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}

// Either sign is enough: a UTF-8 byte order mark at the start, or the store's format entry
// anywhere in the file.
bool inStoreForm(const QByteArray& bytes) {
    const QByteArray entry = IniDocument::formatKey.toString().toUtf8() + '=' +
                             IniDocument::formatValue.toString().toUtf8();
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.contains(entry);
}

void loadWindows1252(IniDocument& document, const QByteArray& bytes) {
    document.clear();
    for (const QString& line : windows1252Lines(bytes))
        document.addLine(line);
    document.reindex();
}

} // namespace

bool load(IniDocument& document, const QString& path, QString* error) {
    document.clear();
    QFile file(path);
    // A missing file counts as an empty document, so update can create it.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading breaks off, so only this check keeps a partial
    // file from being taken as whole.
    if (file.error() != QFileDevice::NoError)
        return fail(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    if (!inStoreForm(bytes)) {
        loadWindows1252(document, bytes);
        return true;
    }
    // Written by the suite before the files went to the code page: the store reads its own form.
    if (document.open(path) || !QFileInfo::exists(path))
        return true;
    // Reached only if the file is still there; one that vanished since the first check counts as
    // missing.
    return fail(error, document.errorString());
}

bool save(const IniDocument& document, const QString& path, QString* error) {
    const QString formatLine =
        QStringLiteral("[") + IniDocument::formatSection.toString() + QStringLiteral("]");
    QByteArray bytes;
    bool inFormatSection = false;
    for (int n = 0; n < document.lineCount(); ++n) {
        const QString line = document.line(n);
        // Each section header sets the flag anew, so the format section is left out up to the next
        // header. If it were written, inStoreForm would take the code page file for UTF-8 at the
        // next load.
        if (line.startsWith(u'['))
            inFormatSection = line == formatLine;
        if (inFormatSection)
            continue;
        qsizetype unmappable = 0;
        bytes += windows1252::fromUnicode(line, &unmappable);
        bytes += "\r\n";
        if (unmappable > 0)
            qCWarning(lcPlant).noquote()
                << QStringLiteral("%1: %2 character(s) of \"%3\" have no place in Windows-1252 "
                                  "and are written as '?'.")
                       .arg(path)
                       .arg(unmappable)
                       .arg(line);
    }
    // Programs on other PCs that watch the file see no replacement when nothing changed.
    QFile old(path);
    // The error is checked after readAll, so that it covers the read as well as the open.
    if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes && old.error() == QFile::NoError)
        return true;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

bool update(const QString& path, const std::function<void(IniDocument&)>& edit, QString* error) {
    const FileLock lock(path);
    if (!lock.isLocked())
        return fail(error, lock.errorString());
    IniDocument document;
    // Stopping here matters: saving after a failed load would replace the file with an empty or
    // incomplete document.
    if (!load(document, path, error))
        return false;
    edit(document);
    return save(document, path, error);
}

} // namespace codepageini
