/*
 * Brings a fixed table of files from the program folder into the local one. CopyDefaultFiles first
 * looks for the language table and gives up without it. Otherwise it walks the table in order,
 * asks wanted whether the file's rule calls for a copy and lets copyFile make it. A failed copy is
 * counted and reported, and the walk goes on.
 */
#include "apps/main/defaultfiles.h"

#include "platform/zvpath.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>

namespace {

enum class CopyWhen { MissingOrOlder, MissingAndOffered, Missing };

struct DefaultFile {
    const char16_t* name;
    CopyWhen when;
    const char16_t* failure;
};

constexpr std::array<DefaultFile, 9> defaultFiles{{
    {languageFileName, CopyWhen::MissingOrOlder, u"Copying Language File failed"},
    {u"ZV2X.ini", CopyWhen::MissingAndOffered, u"Copying ZV2X.ini failed"},
    {u"ZV20Bivex.ini", CopyWhen::MissingAndOffered, u"Copying ZV20Bivex.ini failed"},
    {u"ZV20History.ini", CopyWhen::MissingAndOffered, u"Copying ZV20History.ini failed"},
    {u"Zelva20.ini", CopyWhen::MissingAndOffered, u"Copying Zelva20.ini failed"},
    {u"ZV20Programmer.ini", CopyWhen::MissingAndOffered, u"Copying ZV20Programmer.ini failed"},
    {u"ZV20Panora.ini", CopyWhen::MissingAndOffered, u"Copying ZV20Panora.ini failed"},
    {u"ZV20Sonde.ini", CopyWhen::MissingAndOffered, u"Copying ZV20Sonde.ini failed"},
    {u"MSGTable.zvw", CopyWhen::Missing, u"Copying MSGTable failed"},
}};

bool wanted(const DefaultFile& file, const QFileInfo& source, const QFileInfo& target) {
    switch (file.when) {
    case CopyWhen::MissingOrOlder:
        // Strictly older: a local file that carries its source's time, as copyFile leaves it, is
        // not copied again.
        return !target.exists() || target.lastModified() < source.lastModified();
    case CopyWhen::MissingAndOffered:
        return !target.exists() && source.exists();
    case CopyWhen::Missing:
        // The source is not looked at: when it is missing too, copyFile fails to open it and the
        // failure is reported, whereas an absent ini file is passed over silently.
        return !target.exists();
    }
    return false;
}

bool copyFile(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QDateTime modified = QFileInfo(source).lastModified();
    // Until commit the data sits in a temporary file, so each early return below leaves an
    // existing target as it was.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    char buffer[65536];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (target.write(buffer, n) != n)
            return false;
    }
    if (!target.commit())
        return false;
    // The time can only be set once the final file is in place. If that fails, the result is false
    // although the new content has already landed.
    QFile copied(to);
    return copied.open(QIODevice::ReadWrite) &&
           copied.setFileTime(modified, QFileDevice::FileModificationTime);
}

} // namespace

DefaultFilesOutcome CopyDefaultFiles(const QString& progdir, const QString& localdir,
                                     const std::function<void(const QString&)>& notice) {
    DefaultFilesOutcome outcome;
    if (!QFileInfo::exists(zvpath::join(progdir, QString::fromUtf16(languageFileName)))) {
        outcome.languageMissing = true;
        notice(QString::fromUtf16(languageMissingText));
        return outcome;
    }
    for (const DefaultFile& file : defaultFiles) {
        const QString name = QString::fromUtf16(file.name);
        const QString from = zvpath::join(progdir, name);
        const QString to = zvpath::join(localdir, name);
        if (!wanted(file, QFileInfo(from), QFileInfo(to)))
            continue;
        if (!copyFile(from, to)) {
            ++outcome.failures;
            notice(QString::fromUtf16(file.failure));
        }
    }
    return outcome;
}
