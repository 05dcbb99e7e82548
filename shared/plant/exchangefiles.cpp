/*
 * Maps mixer batches, the sample request and bottle records to ini sections and back. Batch data
 * goes through IniDocument itself, the request and the bottle list through codepageini. Writers
 * collect key and value pairs and hand them to writeSection inside an update callback;
 * clearSampleRequest takes the lock itself instead, because it decides between load and save
 * whether to write at all. Readers take no lock, and those that return an optional tell an
 * unreadable file (nothing) from a missing one (default values).
 */
#include "shared/plant/exchangefiles.h"

#include "platform/zvpath.h"
#include "shared/plant/codepageini.h"
#include "shared/services/inidocument.h"

#include <QFileInfo>

namespace exchangefiles {

namespace {

const QString probeSection = QStringLiteral("probe");
const QString bottleKey = QStringLiteral("bottle");
const QString timeKey = QStringLiteral("time");
const QString sendKey = QStringLiteral("send");
const QString mixerKey = QStringLiteral("MISCHER_ID");
const QString sampledKey = QStringLiteral("PROBE_AM");
const QString missingBottle = QStringLiteral("---");

bool fail(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}

// Loads a file for reading. A missing file reads as empty; a file that exists but cannot be
// read is an error, so that no caller mistakes it for "no request".
bool load(IniDocument& document, const QString& path, QString* error) {
    if (document.open(path) || !QFileInfo::exists(path))
        return true;
    return fail(error, document.errorString());
}

// The exchange files' booleans: any number other than 0 is true, as the plant PCs read them.
bool readFlag(const IniDocument& document, const QString& section, const QString& key) {
    QString text;
    if (!document.readValue(section, key, text))
        return false;
    int32_t number = 0;
    // "2" and "-1" count as true and "0" as false; text that is no integer is left to
    // inivalue::toBool. A missing key has already returned false.
    if (inivalue::toInteger(text, number))
        return number != 0;
    return inivalue::toBool(text);
}

// Writes the entries of one section in the given order. The store inserts a key a section lacks
// directly below the section line, so the entries are written last first.
void writeSection(IniDocument& document, const QString& section,
                  const QList<std::pair<QString, QString>>& entries) {
    // For bottle, time and send in a new section, send goes in first, then time above it, then
    // bottle on top, so the file shows them in list order.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry)
        document.writeString(section, entry->first, entry->second);
}

} // namespace

const std::array<QString, batchKeyCount>& batchKeys() {
    // Values are tied to keys by position: values[6] of a BatchValues is PROD_NAME wherever it is
    // read or written. A changed order here would put the callers' values under other keys.
    static const std::array<QString, batchKeyCount> keys = {
        QStringLiteral("CHAR_ID"),      QStringLiteral("DVK_CHAR_NR"),
        QStringLiteral("AUF_NR"),       QStringLiteral("PROD_ID"),
        QStringLiteral("PROD_VERSION"), QStringLiteral("PROD_ALTERNATIVE"),
        QStringLiteral("PROD_NAME"),    QStringLiteral("DATUM_AENDERUNG"),
    };
    return keys;
}

QString outFilePath(const QString& localdir) {
    return zvpath::join(localdir, QString::fromUtf16(outFileName));
}

QString inFilePath(const QString& localdir) {
    return zvpath::join(localdir, QString::fromUtf16(inFileName));
}

QString bottleListPath(const QString& dbdir) {
    return zvpath::join(dbdir, QString::fromUtf16(bottleListFileName));
}

QString bottleText(uint16_t bottle) {
    // Bottle 427 gives "01AB". Four digits hold the whole uint16_t range, so the width is the same
    // for each bottle.
    return QStringLiteral("%1").arg(bottle, 4, 16, QLatin1Char('0')).toUpper();
}

// The prefix is added after the upper-casing and so stays lower case: "bottle01AB".
QString bottleSection(uint16_t bottle) { return QStringLiteral("bottle") + bottleText(bottle); }

namespace {
const QString timeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");
const QString timeFormatMinutes = QStringLiteral("dd.MM.yyyy hh:mm");
const QString dateFormat = QStringLiteral("dd.MM.yyyy");
} // namespace

QString formatTime(const QDateTime& time) { return time.toString(timeFormat); }

std::optional<QDateTime> parseTime(const QString& text) {
    const QString trimmed = text.trimmed();
    // A format has to match the whole trimmed text, so a text ending in "14:30" fails the first
    // one and gives 14:30:00 by the second.
    for (const QString& format : {timeFormat, timeFormatMinutes}) {
        const QDateTime time = QDateTime::fromString(trimmed, format);
        if (time.isValid())
            return time;
    }
    const QDate date = QDate::fromString(trimmed, dateFormat);
    // The first moment of that day in local time, which is later than 00:00 where a clock change
    // skips midnight.
    if (date.isValid())
        return date.startOfDay();
    return std::nullopt;
}

bool writeBatchData(const QString& path, const QList<MixerBatch>& mixers, QString* error) {
    return IniDocument::update(
        path,
        [&mixers](IniDocument& document) {
            for (const MixerBatch& mixer : mixers) {
                QList<std::pair<QString, QString>> entries;
                for (int k = 0; k < batchKeyCount; ++k) {
                    const QString& value = mixer.values[k];
                    // The placeholder keeps a value that was empty apart from a missing key: the
                    // first reads back as "- - -", the second as an empty string.
                    entries.append(
                        {batchKeys()[k], value.isEmpty() ? QString::fromUtf16(emptyValue) : value});
                }
                writeSection(document, mixer.mixerId, entries);
            }
        },
        error);
}

BatchValues readBatchData(const QString& path, const QString& mixerId) {
    // An unreadable file gives the same empty values here as a missing file or section; callers
    // that must tell them apart use the overload with error.
    return readBatchData(path, mixerId, nullptr).value_or(BatchValues{});
}

std::optional<BatchValues> readBatchData(const QString& path, const QString& mixerId,
                                         QString* error) {
    IniDocument document;
    if (!load(document, path, error))
        return std::nullopt;
    BatchValues values;
    for (int k = 0; k < batchKeyCount; ++k)
        values[k] = document.readString(mixerId, batchKeys()[k], QString());
    return values;
}

std::optional<SampleRequest> readSampleRequest(const QString& path, QString* error) {
    IniDocument document;
    if (!codepageini::load(document, path, error))
        return std::nullopt;
    SampleRequest request;
    // With the file or the section missing, the result is still a value: bottle "---", no time and
    // send false. Callers therefore have to test send, not just whether something was returned.
    request.bottle = document.readString(probeSection, bottleKey, missingBottle);
    request.time = document.readString(probeSection, timeKey, QString());
    request.send = readFlag(document, probeSection, sendKey);
    return request;
}

bool writeSampleRequest(const QString& path, uint16_t bottle, const QDateTime& time,
                        QString* error) {
    return codepageini::update(
        path,
        [&](IniDocument& document) {
            writeSection(document, probeSection,
                         {{bottleKey, bottleText(bottle)},
                          {timeKey, formatTime(time)},
                          {sendKey, QStringLiteral("1")}});
        },
        error);
}

ClearResult clearSampleRequest(const QString& path, const SampleRequest& handled, QString* error) {
    // Held until the function returns, so that no request can be posted between the comparison
    // below and the save.
    const ExchangeLock lock(path);
    if (!lock.isLocked()) {
        fail(error, lock.errorString());
        return ClearResult::Failed;
    }
    IniDocument document;
    // A missing file would load as an empty document. It would then compare as Replaced or, for a
    // handled request that was itself read from a missing file, be created with just the send
    // entry.
    if (!QFileInfo::exists(path)) {
        fail(error, QStringLiteral("%1 is gone.").arg(path));
        return ClearResult::Failed;
    }
    if (!codepageini::load(document, path, error))
        return ClearResult::Failed;
    SampleRequest current;
    current.bottle = document.readString(probeSection, bottleKey, missingBottle);
    current.time = document.readString(probeSection, timeKey, QString());
    current.send = readFlag(document, probeSection, sendKey);
    // The texts are compared as written, not as parsed times. The send flag is left out, so
    // clearing a request that already stands at "0" succeeds again.
    if (current.bottle != handled.bottle || current.time != handled.time)
        return ClearResult::Replaced;
    document.writeString(probeSection, sendKey, QStringLiteral("0"));
    if (!codepageini::save(document, path, error))
        return ClearResult::Failed;
    return ClearResult::Cleared;
}

std::optional<BottleRecord> readBottle(const QString& path, const QString& bottle, QString* error,
                                       const QString& missing) {
    IniDocument document;
    if (!codepageini::load(document, path, error))
        return std::nullopt;
    // The text is used as given, without padding or a change of case: "1AB" asks for "bottle1AB",
    // not for the "bottle01AB" that writeBottle makes for bottle 427.
    const QString section = QStringLiteral("bottle") + bottle;
    BottleRecord record;
    record.mixerId = document.readString(section, mixerKey, missing);
    record.sampledAt = document.readString(section, sampledKey, missing);
    for (int k = 0; k < batchKeyCount; ++k)
        record.values[k] = document.readString(section, batchKeys()[k], missing);
    return record;
}

bool writeBottle(const QString& path, uint16_t bottle, const BottleRecord& record, QString* error) {
    const QString section = bottleSection(bottle);
    return codepageini::update(
        path,
        [&](IniDocument& document) {
            // Values are written as they stand; unlike writeBatchData, no placeholder takes the
            // place of an empty one.
            QList<std::pair<QString, QString>> entries{{mixerKey, record.mixerId},
                                                       {sampledKey, record.sampledAt}};
            for (int k = 0; k < batchKeyCount; ++k)
                entries.append({batchKeys()[k], record.values[k]});
            writeSection(document, section, entries);
        },
        error);
}

} // namespace exchangefiles
