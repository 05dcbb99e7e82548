/*
 * Moves language texts between files and the table. readLanguageFile fetches the raw bytes;
 * mergeLanguageRecords then writes their records straight into the table, while importChanges only
 * works out which cells of one language would differ and leaves applying them to the caller.
 * Saving takes a snapshot of the table and hands it to the shared writer. Failures come back as a
 * LanguageFileResult, which languageFileMessage turns into the user's text.
 */
#include "apps/tools/languagetool/languagefile.h"

#include "shared/model/langrecord.h"
#include "shared/services/language.h"
#include "shared/services/languagetablewriter.h"

#include <QFile>

#include <cstring>
#include <optional>

namespace {

// Each record is copied out with memcpy because the bytes need not be aligned for langrecord. The
// division rounds down, so two and a half records give two visits.
template <typename Visit> void forEachRecord(QByteArrayView bytes, Visit visit) {
    const qsizetype count = bytes.size() / qsizetype(sizeof(langrecord));
    for (qsizetype i = 0; i < count; ++i) {
        langrecord record;
        std::memcpy(&record, bytes.data() + i * qsizetype(sizeof(langrecord)), sizeof record);
        visit(readLanguageRecord(record));
    }
}

} // namespace

QString languageFileMessage(LanguageFileResult result) {
    switch (result) {
    case LanguageFileResult::Done:
        return {};
    case LanguageFileResult::NotAvailable:
        return QStringLiteral("No language-file available!");
    case LanguageFileResult::NotWritten:
        return QStringLiteral("Language-file not open!");
    case LanguageFileResult::ImportFailed:
        return QStringLiteral("Open file failed!");
    }
    return {};
}

void mergeLanguageRecords(LanguageTable& table, QByteArrayView bytes) {
    forEachRecord(bytes, [&table](const LanguageRecordFields& record) {
        table.setCell(record.number, locationColumn, record.location);
        table.setCell(record.number, languageColumn(record.language), record.text);
        // Number 7 with test value 0 gets "7" in the test column; with test value 12 it gets "12".
        const int test = record.testvalue != 0 ? record.testvalue : record.number;
        table.setCell(record.number, testColumn, QString::number(test));
        // With the copy equal to the English text after a load, a later difference between the two
        // shows that English was edited, which is what propagation looks for.
        if (record.language == LanguageTableSource::referenceLanguage)
            table.setCell(record.number, englishCopyColumn, record.text);
    });
}

CellChanges importChanges(const LanguageTable& table, QByteArrayView bytes, int language) {
    // A file may name a text twice; the later record wins, as it would in the grid.
    std::vector<std::optional<QString>> imported(static_cast<std::size_t>(LanguageTable::rowCount));
    forEachRecord(bytes, [&](const LanguageRecordFields& record) {
        if (record.language == language)
            imported[std::size_t(record.number)] = record.text;
    });
    CellChanges changes;
    const int column = languageColumn(language);
    for (int number = 0; number < LanguageTable::rowCount; ++number) {
        // No value means that the file does not name the text, and the cell stays. A text named
        // with empty content is a value and clears a filled cell.
        const std::optional<QString>& text = imported[std::size_t(number)];
        if (text && *text != table.cell(number, column))
            changes.push_back({number, column, table.cell(number, column), *text});
    }
    return changes;
}

LanguageFileResult readLanguageFile(const QString& path, QByteArray& bytes, QString* reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return LanguageFileResult::NotAvailable;
    }
    bytes = file.readAll();
    // readAll returns what it got even when reading breaks off, so only the error state tells a
    // complete file from a partial one. On this failure `bytes` may hold a part.
    if (file.error() != QFileDevice::NoError) {
        if (reason)
            *reason = file.errorString();
        return LanguageFileResult::NotAvailable;
    }
    return LanguageFileResult::Done;
}

LanguageFileResult saveLanguageFile(const QString& path, const LanguageTable& table,
                                    QString* reason, std::vector<int>* unstorable) {
    // One snapshot serves both the check and the write, so the reported numbers belong to exactly
    // what is written. `unstorable` is filled even if the write then fails.
    const LanguageTableSource source = table.source();
    if (unstorable)
        *unstorable = unstorableLocations(source);
    return writeLanguageTable(path, source, reason) ? LanguageFileResult::Done
                                                    : LanguageFileResult::NotWritten;
}
