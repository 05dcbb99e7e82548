#include "apps/panel/dravikbottle.h"

#include "shared/plant/exchangefiles.h"

#include <QDir>

namespace dravik {

BottleLookup lookupbottle(const QString& dbdir, uint16_t bottle) {
    BottleLookup lookup;
    lookup.fields.fill(QString::fromUtf16(missingValue));
    lookup.fields[0] = exchangefiles::bottleText(bottle);
    // The options hold "none" until a data folder is chosen; a relative folder would name a
    // file beside wherever the process happens to run.
    if (dbdir.isEmpty() || !QDir::isAbsolutePath(dbdir)) {
        lookup.readFailed = true;
        lookup.error = QStringLiteral("no data folder set (\"%1\")").arg(dbdir);
        return lookup;
    }
    const std::optional<exchangefiles::BottleRecord> record =
        exchangefiles::readBottle(exchangefiles::bottleListPath(dbdir), lookup.fields[0],
                                  &lookup.error, QString::fromUtf16(missingValue));
    if (!record) {
        lookup.readFailed = true;
        return lookup;
    }
    lookup.fields[1] = record->mixerId;
    for (int k = 0; k < exchangefiles::batchKeyCount; ++k)
        lookup.fields[2 + k] = record->values[k];
    lookup.fields[fieldCount - 1] = record->sampledAt;
    return lookup;
}

} // namespace dravik
