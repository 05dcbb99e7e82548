#pragma once

#include "apps/tools/languagetool/cellchange.h"
#include "apps/tools/languagetool/languagetable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// How reading or writing a language file ended; each failure has the message the user sees.
enum class LanguageFileResult {
    Done,
    NotAvailable, // cannot be read: "No language-file available!"
    NotWritten,   // cannot be written: "Language-file not open!"
    ImportFailed, // the file to import cannot be read: "Open file failed!"
};

QString languageFileMessage(LanguageFileResult result);

// The records of a language file taken into the table in file order: location, the text of
// the record's language, the test value (the number where it is 0) and, for English, the copy.
// Cells that no record names keep their content; an incomplete last record is ignored.
void mergeLanguageRecords(LanguageTable& table, QByteArrayView bytes);

// What importing the file's texts of one language would change: only that language's column,
// only where the text differs.
CellChanges importChanges(const LanguageTable& table, QByteArrayView bytes, int language);

// The whole file, or NotAvailable (with the reason) when it cannot be read.
LanguageFileResult readLanguageFile(const QString& path, QByteArray& bytes, QString* reason);

// Writes all 32 languages of 2048 texts through a temporary file renamed into place, so that
// programs reading the live table never see it half written. On failure the old file stays,
// and `reason` says why. `unstorable` (when given) receives the numbers whose location lost
// characters that Windows-1252 cannot hold.
LanguageFileResult saveLanguageFile(const QString& path, const LanguageTable& table,
                                    QString* reason, std::vector<int>* unstorable = nullptr);
