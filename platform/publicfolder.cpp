/*
 * Returns the first of two environment variables that holds text; one set to an empty string
 * counts as unset.
 */
#include "platform/publicfolder.h"

#include <QStandardPaths>

QString publicDocumentsFolder() {
    for (const char* variable : {"PUBLIC", "ALLUSERSPROFILE"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
