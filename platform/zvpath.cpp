/*
 * Joins folders and names as plain text, without asking whether they exist.
 */
#include "platform/zvpath.h"

#include <QDir>

namespace zvpath {

QString folder(const QString& path) {
    if (path.isEmpty())
        return path;
    QString result = path;
    // Both "data//" and "data\" end up as "data/"; the size test keeps the root from vanishing.
    while (result.size() > 1 && (result.endsWith(u'/') || result.endsWith(u'\\')))
        result.chop(1);
    if (result == u"/")
        return result;
    return result + u'/';
}

QString join(const QString& base, const QString& name) {
    if (base.isEmpty())
        return QDir::current().absoluteFilePath(name);
    return folder(base) + name;
}

} // namespace zvpath
